// The library's folder and files hold the device identifier, the push token and the cookie text:
// whatever their modes were found at, a start leaves the folder 0700 and the files 0600.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "tests/CWCrossSelling2/CrossSellingTestSupport.h"

namespace {

using CWCrossSelling2FilesTest = cwcstest::LibraryTest;

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST_F(CWCrossSelling2FilesTest, AFolderOrFilesOpenToOthersArePrivateAfterAStart) {
    launch();
    const auto folder = CWCrossSelling2Files::folder();
    // The device identifier is written once and never again: nothing else would mend its mode.
    ASSERT_TRUE(std::filesystem::exists(folder / CWCrossSelling2Files::kDeviceIdentifier));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
    };
    const Case cases[] = {
        {"open to everyone", 0777, 0666},
        {"readable by the group", 0750, 0640},
        {"folder only", 0755, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        for (const auto& file : files) ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        launch();
        EXPECT_EQ(modeOf(folder), 0700u);
        for (const auto& file : files) EXPECT_EQ(modeOf(file), 0600u) << file;
    }
}

}  // namespace
