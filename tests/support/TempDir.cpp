/*
 * Makes a uniquely named directory with mkdtemp and removes the whole tree on destruction, where
 * file-system errors are dropped.
 */
#include "tests/support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zkxtest {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) {
    std::string pattern = (parent / "zkx-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace zkxtest
