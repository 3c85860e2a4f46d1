#pragma once
// For tests: while alive, SettingsStore::standard() and SettingsStore::suite()
// return fresh stores kept in a folder of the test's own; afterwards the shared
// stores in place before come back. Guards nest.
//
// References to shared stores taken inside the guard's life must not be used
// after it ends. Create and destroy it on the test's thread while no other
// thread uses the shared stores. Throws std::system_error when the temporary
// folder cannot be made.

#include <filesystem>
#include <memory>

#include "platform/storage/SettingsStore.h"

namespace platform {

class ScopedSettingsForTesting {
public:
    // Stores in a new temporary folder, removed with everything in it at the end.
    ScopedSettingsForTesting();
    // Stores in `folder`, which is kept: a second guard on the same folder sees
    // what an earlier one wrote, as a relaunched process would (the shared
    // stores in place write what they hold back first).
    explicit ScopedSettingsForTesting(std::filesystem::path folder);
    ~ScopedSettingsForTesting();
    ScopedSettingsForTesting(const ScopedSettingsForTesting&) = delete;
    ScopedSettingsForTesting& operator=(const ScopedSettingsForTesting&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    bool removeFolder_ = false;
    std::shared_ptr<SettingsStore::Shared> previous_;
};

}  // namespace platform
