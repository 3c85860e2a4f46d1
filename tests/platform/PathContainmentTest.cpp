#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage/PathContainment.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(PathContainment, APathIsInsideAFolderPartByPartWithItsLinksResolved) {
    const zkxtest::TempDir root;
    fs::create_directories(root / "b/sub");
    fs::create_directories(root / "bc");
    std::ofstream(root / "b/c.txt") << "c";
    std::ofstream(root / "b/sub/deep.txt") << "deep";
    std::ofstream(root / "bc/x.txt") << "x";
    fs::create_directory_symlink(root / "bc", root / "b/out");
    fs::create_directory_symlink(root / "b/sub", root / "b/in");
    fs::create_directory_symlink(root / "b", root / "linkToB");

    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    const Case cases[] = {
        {"b/c.txt", "b", true},
        {"b/sub/deep.txt", "b", true},
        // A file still to be made.
        {"b/new.mp3", "b", true},
        {"b/sub/../c.txt", "b", true},
        // The folder itself holds nothing of its own name.
        {"b", "b", false},
        {"b/", "b", false},
        {"b/sub/..", "b", false},
        // A shared beginning of a name is not a shared folder.
        {"bc/x.txt", "b", false},
        {"bc", "b", false},
        {"b/../bc/x.txt", "b", false},
        {"b/missing/../../bc/x.txt", "b", false},
        // Links count where they lead.
        {"b/out/x.txt", "b", false},
        {"b/out", "b", false},
        {"b/in/deep.txt", "b", true},
        {"linkToB/c.txt", "b", true},
        {"b/c.txt", "linkToB", true},
        // A folder that is not there, or a file, holds nothing.
        {"missing/c.txt", "missing", false},
        {"b/c.txt", "b/c.txt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::isInsideFolder(root / c.path, root / c.folder), c.inside)
            << c.path << " in " << c.folder;
    }
}

}  // namespace
