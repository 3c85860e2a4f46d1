// The alarm file as the alarm manager reads it at start: any bytes give either
// no alarm or one whose labels and dates can be made, and an alarm read is
// saved and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "services/ZKUAlarmManager.h"

namespace {

std::filesystem::path& home() {
    static std::filesystem::path path;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setLogSinkForTesting([](const std::string&) {});
    static char folder[] = "/tmp/zkx-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    home() = folder;
    setenv("ZKX_HOME", folder, 1);
    std::atexit([] { std::filesystem::remove_all(home()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = ZKUAlarmManager::alarmFilePath();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    ZKUAlarmManager::forgetAlarmForTesting();
    auto alarm = ZKUAlarmManager::currentAlarm();
    if (!alarm) return 0;
    (void)alarm->date();
    (void)alarm->debugDescription();
    (void)ZKUAlarmManager::isDefaultDay(*alarm);
    (void)alarm->getRepeatDaysLableWithDaysName(
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
    (void)alarm->getRepeatDaysLableWithDaysName({});

    const nlohmann::json before = alarm->toDictionary();
    ZKUAlarmManager::saveAlarm(alarm);
    ZKUAlarmManager::forgetAlarmForTesting();
    auto again = ZKUAlarmManager::currentAlarm();
    if (!again) std::abort();
    nlohmann::json after = again->toDictionary();
    // A one-shot alarm without repeat days is stored with empty ones.
    if (!before.contains("mRepeat")) after.erase("mRepeat");
    if (after != before) std::abort();
    return 0;
}
