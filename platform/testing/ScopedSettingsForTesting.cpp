#include "platform/testing/ScopedSettingsForTesting.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace platform {
namespace {

std::filesystem::path makeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zkx-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary settings folder");
    }
    return pattern;
}

}  // namespace

ScopedSettingsForTesting::ScopedSettingsForTesting() : ScopedSettingsForTesting(makeTemporaryFolder()) {
    removeFolder_ = true;
}

ScopedSettingsForTesting::ScopedSettingsForTesting(std::filesystem::path folder)
    : folder_(std::move(folder)) {
    // What the stores in place hold back is on disk before fresh ones read it, as it would be for a
    // relaunched process.
    SettingsStore::synchronizeShared();
    previous_ = SettingsStore::exchangeShared(SettingsStore::makeShared(folder_));
}

ScopedSettingsForTesting::~ScopedSettingsForTesting() {
    // The stores made during the guard's life die with what this hands back.
    SettingsStore::exchangeShared(std::move(previous_));
    if (removeFolder_) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

}  // namespace platform
