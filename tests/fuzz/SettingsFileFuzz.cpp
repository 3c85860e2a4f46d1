// The settings file as the settings store reads it: any bytes give either a
// store that reads as empty (the file set aside) or every value of the file,
// through every typed reader; a write keeps every value the file held, and
// writing again moves none of them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Log.h"
#include "platform/storage/PropertyListCodec.h"
#include "platform/storage/SettingsStore.h"

namespace {

std::filesystem::path& folder() {
    static std::filesystem::path path;
    return path;
}

void readEveryWay(const platform::SettingsStore& store, const std::string& key) {
    (void)store.boolForKey(key);
    (void)store.integerForKey(key);
    (void)store.doubleForKey(key);
    (void)store.stringForKey(key);
    (void)store.arrayForKey(key);
    (void)store.dictionaryForKey(key);
    (void)store.dataForKey(key);
    (void)store.dateForKey(key);
}

// Equality of stored values in which a NaN, which a file can hold, is itself
// (nlohmann::json compares NaN unequal to everything, NaN included).
bool same(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number_float() && b.is_number_float() && std::isnan(a.get<double>()) &&
        std::isnan(b.get<double>()))
        return true;
    if (a.type() != b.type() || a.size() != b.size()) return a == b;
    if (a.is_object()) {
        for (const auto& [key, value] : a.items())
            if (!b.contains(key) || !same(value, b.at(key))) return false;
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setLogSinkForTesting([](const std::string&) {});
    static char path[] = "/tmp/zkx-fuzz-XXXXXX";
    if (!mkdtemp(path)) std::abort();
    folder() = path;
    std::atexit([] { std::filesystem::remove_all(folder()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = folder() / "standard.plist";
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());

    const auto decoded = platform::PropertyListCodec::decode(bytes);
    {
        platform::SettingsStore store(file);
        if (!decoded) {
            if (store.objectForKey("any")) std::abort();
            return 0;
        }
        for (const auto& [key, value] : decoded->items()) {
            const auto stored = store.objectForKey(key);
            if (!stored || !same(*stored, value)) std::abort();
            readEveryWay(store, key);
        }
        store.setObject("fuzz.written", 1);
    }
    // What a write keeps: every value as the format holds it (a date beyond what
    // it can hold becomes one it can), and a second write changes nothing more.
    nlohmann::json held;
    try {
        held = *platform::PropertyListCodec::decode(platform::PropertyListCodec::encode(*decoded));
    } catch (const std::invalid_argument&) {
        return 0;  // a value no property list can hold is never written
    }
    if (!same(*platform::PropertyListCodec::decode(platform::PropertyListCodec::encode(held)), held))
        std::abort();
    platform::SettingsStore reread(file);
    for (const auto& [key, value] : held.items()) {
        if (key == "fuzz.written") continue;
        const auto stored = reread.objectForKey(key);
        if (!stored || !same(*stored, value)) std::abort();
    }
    return 0;
}
