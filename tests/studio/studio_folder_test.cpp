/*
 * Tests how the studio folder is chosen and remembered. ResolveStudioFolder takes plain values
 * plus a canWrite callback, so the parameterised table can check the order of sources. That order
 * is a non-empty chosen folder, then homeVariable, then a writable program folder that has Photos,
 * then the per-user folder. The per-user folder sits under an absolute xdgDataHome or else under
 * the home's .local/share. The remaining tests use the real process environment through
 * ScopedVariable: one remembers a choice under XDG_CONFIG_HOME, and one checks that
 * FindStudioFolder sets up the per-user folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "io/error.h"
#include "studio/chosen_studio_folder.h"
#include "studio/studio_folder.h"
#include "support/temp_dir.h"

namespace pfg::studio {
namespace {

namespace fs = std::filesystem;

// Which program folder the case runs from; both are real folders so that the
// rule's look for Photos meets the file system.
enum class Program { Portable, Bare };

// One row of the source-order table; want and source are what ResolveStudioFolder must return for
// these inputs.
struct RuleCase {
    std::string name;
    std::optional<std::string> chosen;
    std::string homeVariable;
    Program program;
    bool writable;
    std::string xdgDataHome;
    std::string want;  // "<program>" stands for the program folder
    StudioFolderSource source;
};

// Lets gtest print a failing case by its name instead of by its raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class StudioFolderRule : public ::testing::TestWithParam<RuleCase> {
protected:
    StudioFolderRule() {
        // Only the portable program folder has Photos; bare has none, so it can never qualify as a
        // studio.
        fs::create_directories(dir_ / "portable/Photos/Landscape");
        fs::create_directories(dir_ / "bare");
    }
    test::TempDir dir_;
};

// The writability answer comes from the case, not from the file system, so
// the table holds for root, who may write anywhere.
TEST_P(StudioFolderRule, FirstApplyingSourceWins) {
    const RuleCase& c = GetParam();
    StudioFolderInputs inputs;
    // Left unset for nullopt rows. An empty string sets an empty path, which the rule treats as no
    // choice.
    if (c.chosen) inputs.chosen = fs::path(*c.chosen);
    inputs.homeVariable = c.homeVariable;
    inputs.programFolder = dir_ / (c.program == Program::Portable ? "portable" : "bare");
    inputs.xdgDataHome = c.xdgDataHome;
    // A fixed home keeps the expected per-user paths independent of the machine running the test.
    inputs.userHome = "/home/ann";
    fs::path asked;
    // Records the folder it was asked about, so a program-folder result can be checked against the
    // folder tested for writing.
    inputs.canWrite = [&](const fs::path& folder) {
        asked = folder;
        return c.writable;
    };
    const StudioFolder found = ResolveStudioFolder(inputs);
    EXPECT_EQ(found.path, c.want == "<program>" ? inputs.programFolder : fs::path(c.want));
    EXPECT_EQ(found.source, c.source);
    // Checked only when the program folder wins; the other rows make no claim about what was
    // asked.
    if (found.source == StudioFolderSource::ProgramFolder) {
        EXPECT_EQ(asked, inputs.programFolder);
    }
}

// Worked case: with no choice, no homeVariable and an unwritable portable folder, the result is
// /home/ann/.local/share/plateforge. With xdgDataHome "/data" it is /data/plateforge, while the
// relative "data" is ignored. The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, StudioFolderRule,
    ::testing::Values(
        RuleCase{"chosenBeatsEverything", "/srv/chosen", "/srv/env", Program::Portable, true, "/x",
                 "/srv/chosen", StudioFolderSource::Chosen},
        RuleCase{"emptyChosenIsNoChoice", "", "/srv/env", Program::Portable, true, "", "/srv/env",
                 StudioFolderSource::Environment},
        RuleCase{"environmentBeatsPortable", std::nullopt, "/srv/env", Program::Portable, true, "", "/srv/env",
                 StudioFolderSource::Environment},
        RuleCase{"portableWritableProgramFolder", std::nullopt, "", Program::Portable, true, "/x", "<program>",
                 StudioFolderSource::ProgramFolder},
        RuleCase{"unwritableProgramFolderFallsThrough", std::nullopt, "", Program::Portable, false, "",
                 "/home/ann/.local/share/plateforge", StudioFolderSource::PerUser},
        RuleCase{"programFolderWithoutPhotosIsNoStudio", std::nullopt, "", Program::Bare, true, "",
                 "/home/ann/.local/share/plateforge", StudioFolderSource::PerUser},
        RuleCase{"xdgDataHome", std::nullopt, "", Program::Bare, false, "/data", "/data/plateforge",
                 StudioFolderSource::PerUser},
        RuleCase{"relativeXdgDataHomeIgnored", std::nullopt, "", Program::Bare, false, "data",
                 "/home/ann/.local/share/plateforge", StudioFolderSource::PerUser}),
    [](const auto& info) { return info.param.name; });

TEST(StudioFolderRuleErrors, NoHomeAndNoXdgIsAnIoError) {
    // No home, no XDG data home and a program folder without Photos leave no source. The error
    // must be of kind Io and mention PLATEFORGE_HOME.
    StudioFolderInputs inputs;
    inputs.programFolder = "/nonexistent";
    inputs.canWrite = [](const fs::path&) { return true; };
    try {
        ResolveStudioFolder(inputs);
        FAIL() << "no folder can be found";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Io);
        EXPECT_NE(std::string(e.what()).find("PLATEFORGE_HOME"), std::string::npos) << e.what();
    }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    // Saves the current value before changing it; nullopt unsets the variable for the object's
    // lifetime.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Restores the saved value, or unsets a variable that did not exist before.
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Points at the caller's string, which must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ChosenStudioFolder, RemembersTheLastChoiceAcrossStarts) {
    test::TempDir dir;
    // Sends the config location into the temporary folder, so the remembered choice never touches
    // real settings.
    ScopedVariable config("XDG_CONFIG_HOME", (dir / "config").string());
    EXPECT_EQ(ReadChosenStudioFolder(), std::nullopt);
    RememberStudioFolder("/srv/studio one/ü");
    // A second choice replaces the first. The paths carry a space and a non-ASCII character, which
    // must round-trip unchanged.
    RememberStudioFolder("/srv/studio two/ü");
    EXPECT_EQ(ReadChosenStudioFolder(), fs::path("/srv/studio two/ü"));
    EXPECT_EQ(ChosenStudioFolderFile(), dir / "config/plateforge/studio-folder");
    // Nothing but the setting is left in its folder.
    std::size_t files = 0;
    // Exactly one entry may remain in the settings folder, so no temporary file from writing is
    // left behind.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir / "config/plateforge")) ++files;
    EXPECT_EQ(files, 1u);
}

// A process without PLATEFORGE_HOME whose program folder (the test program's,
// without Photos) is no studio lands on the per-user folder and sets it up.
TEST(FindStudioFolder, SetsUpThePerUserFolderOfThisProcess) {
    test::TempDir dir;
    // PLATEFORGE_HOME is removed and the per-user data location points into the temporary folder.
    ScopedVariable home("PLATEFORGE_HOME", std::nullopt);
    ScopedVariable data("XDG_DATA_HOME", (dir / "data").string());
    const fs::path found = FindStudioFolder();
    EXPECT_EQ(found, dir / "data/plateforge");
    EXPECT_TRUE(fs::is_directory(found / "Photos/Portrait"));
    // A chosen folder is returned as given and is not created.
    EXPECT_EQ(FindStudioFolder(dir / "mine"), dir / "mine");
    EXPECT_FALSE(fs::exists(dir / "mine")) << "a chosen folder is taken as it is";
}

}  // namespace
}  // namespace pfg::studio
