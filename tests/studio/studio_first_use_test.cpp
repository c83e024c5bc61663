/*
 * Tests SetUpStudioFolder, which fills a per-user studio from a program folder. The fixture gives
 * a fake install one file in each shipped folder, plus an Output preview and the program file. The
 * tests show that setup returns true when it fills a new or empty studio. It returns false and
 * changes nothing for a studio already in use. Neither the Output content nor the program file is
 * copied.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "studio/studio_first_use.h"
#include "support/temp_dir.h"

namespace pfg::studio {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps the bytes exactly as given, so the Files comparisons match byte for byte.
    std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keys are relative to root, so trees under different roots compare equal when their contents
// match.
std::map<fs::path, std::string> Files(const fs::path& root) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root)] = Read(entry.path());
    }
    return files;
}

class StudioFirstUse : public ::testing::Test {
protected:
    StudioFirstUse() {
        Write(program_ / "Data/PhotoX.jsx", "script");
        Write(program_ / "Photos/Landscape/l.jpg", "landscape");
        Write(program_ / "Photos/Portrait/p.jpg", "portrait");
        Write(program_ / "Background/b.jpg", "background");
        Write(program_ / "Styles/iTunes/Normalitunes.ini", "skin");
        // A preview in Output that must not reach a new studio; the expected file map leaves it
        // out.
        Write(program_ / "Output/3_2/page.jpg", "someone's preview");
        Write(program_ / "plateforge-cli", "program");
    }
    test::TempDir dir_;
    fs::path program_ = dir_ / "opt/plateforge";
    fs::path studio_ = dir_ / "home/.local/share/plateforge";
};

TEST_F(StudioFirstUse, MakesEveryFolderAndCopiesWhatTheInstallShips) {
    EXPECT_TRUE(SetUpStudioFolder(studio_, program_));
    for (const fs::path& sub : StudioSubfolders()) EXPECT_TRUE(fs::is_directory(studio_ / sub)) << sub;
    EXPECT_EQ(Files(studio_), (std::map<fs::path, std::string>{{"Data/PhotoX.jsx", "script"},
                                                               {"Photos/Landscape/l.jpg", "landscape"},
                                                               {"Photos/Portrait/p.jpg", "portrait"},
                                                               {"Background/b.jpg", "background"},
                                                               {"Styles/iTunes/Normalitunes.ini", "skin"}}));
    // The staging folder is gone: the studio's parent holds the studio alone.
    std::size_t entries = 0;
    // Counts the entries beside the studio; a leftover staging folder would make this two or more.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(studio_.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(StudioFirstUse, AStudioInUseIsNeverTouched) {
    ASSERT_TRUE(SetUpStudioFolder(studio_, program_));
    // The studio and the install both change after the first setup. The second call must keep the
    // user's script, leave the deleted photo missing and not add the new background.
    Write(studio_ / "Data/PhotoX.jsx", "the user's own version");
    fs::remove(studio_ / "Photos/Portrait/p.jpg");
    Write(program_ / "Background/new.jpg", "shipped later");
    const auto before = Files(studio_);
    EXPECT_FALSE(SetUpStudioFolder(studio_, program_));
    EXPECT_EQ(Files(studio_), before);
}

TEST_F(StudioFirstUse, AnEmptyFolderIsFilledInPlace) {
    // An existing but empty studio folder still counts as not yet set up, so setup returns true.
    fs::create_directories(studio_);
    EXPECT_TRUE(SetUpStudioFolder(studio_, program_));
    EXPECT_EQ(Read(studio_ / "Data/PhotoX.jsx"), "script");
    EXPECT_TRUE(fs::is_directory(studio_ / "Output"));
}

TEST_F(StudioFirstUse, AnInstallWithoutSamplesGivesEmptyFolders) {
    // dir_/bare does not exist, so nothing is copied, but every subfolder is still created.
    EXPECT_TRUE(SetUpStudioFolder(studio_, dir_ / "bare"));
    EXPECT_TRUE(Files(studio_).empty());
    for (const fs::path& sub : StudioSubfolders()) EXPECT_TRUE(fs::is_directory(studio_ / sub)) << sub;
}

}  // namespace
}  // namespace pfg::studio
