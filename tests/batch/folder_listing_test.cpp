/*
 * Checks the listings and path names the batch commands build on. ListTemplateFiles keeps visible
 * files ending in .psd in any case, following symlinks to files and dropping directories and
 * dangling links, in case-blind name order. ListPictureFiles keeps .jpg files, hidden ones
 * included. A missing folder raises an Io Error that names it.
 */
#include "batch/folder_listing.h"

#include <gtest/gtest.h>

#include <fstream>

#include "io/error.h"
#include "preparation/preview_paths.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

// Writes one byte so the name exists as a regular file.
void Touch(const std::filesystem::path& file) { std::ofstream(file) << "x"; }

TEST(FolderListing, TemplatesAreVisiblePsdFilesInCaseBlindOrder) {
    test::TempDir dir;
    // ".hidden.psd" is hidden, "c.psd.bak" and "d.psb" end otherwise and "psd" has no extension,
    // so none of these is listed.
    for (const char* name : {"b.PSD", "Z.psd", "a2.psd", "A.psd", ".hidden.psd", "c.psd.bak", "d.psb", "psd"}) {
        Touch(dir / name);
    }
    std::filesystem::create_directory(dir / "folder.psd");
    std::filesystem::create_symlink(dir / "A.psd", dir / "link.psd");
    std::filesystem::create_symlink(dir / "gone", dir / "dangling.psd");
    // "link.psd" is listed because it leads to a file, while "dangling.psd" and the "folder.psd"
    // directory are not; case-blind order puts "A.psd" before "a2.psd" and "Z.psd" last.
    EXPECT_EQ(ListTemplateFiles(dir.Path()),
              (std::vector<std::string>{"A.psd", "a2.psd", "b.PSD", "link.psd", "Z.psd"}));
}

TEST(FolderListing, PicturesIncludeHiddenJpgFiles) {
    test::TempDir dir;
    for (const char* name : {"r.jpg", "P.JPG", ".h.jpg", "q.jpeg", "s.png"}) Touch(dir / name);
    std::filesystem::create_directory(dir / "sub.jpg");
    // Hidden pictures are kept here, while ".jpeg", ".png" and the "sub.jpg" directory are not
    // matched.
    EXPECT_EQ(ListPictureFiles(dir.Path()), (std::vector<std::string>{".h.jpg", "P.JPG", "r.jpg"}));
}

TEST(FolderListing, EmptyFolderIsEmptyAndMissingFolderRaises) {
    test::TempDir dir;
    EXPECT_TRUE(ListPictureFiles(dir.Path()).empty());
    for (auto list : {&ListPictureFiles, &ListTemplateFiles}) {
        try {
            list(dir / "missing");
            ADD_FAILURE() << "a missing folder must raise";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Io);
            EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
        }
    }
}

TEST(PreviewPaths, CountFolderAndPreviewName) {
    EXPECT_EQ(CountFolderName(3, 2), "3_2");
    EXPECT_EQ(CountFolderName(0, 0), "0_0");
    EXPECT_EQ(CountFolderName(12, 104), "12_104");
    EXPECT_EQ(PreviewFileName("a.psd"), "a.jpg");
    EXPECT_EQ(PreviewFileName("page.v2.PSD"), "page.v2.jpg");
    EXPECT_EQ(PreviewFileName("noextension"), "noextension.jpg");
    // The count folder sits under Output inside the install folder, named landscape_portrait.
    EXPECT_EQ(CountFolderPath("/inst", {3, 2}), std::filesystem::path("/inst/Output/3_2"));
}

}  // namespace
}  // namespace pfg
