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
    : folder_(std::move(folder)),
      previous_(SettingsStore::exchangeShared(SettingsStore::makeShared(folder_))) {}

ScopedSettingsForTesting::~ScopedSettingsForTesting() {
    // The stores made during the guard's life die with what this hands back.
    SettingsStore::exchangeShared(std::move(previous_));
    if (removeFolder_) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

}  // namespace platform
