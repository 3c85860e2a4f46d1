#pragma once
// The application's user defaults: a set of keyed values kept in one binary
// property-list file, in place of the phone platform's standard store and its
// named suites (such as the widget's app-group suite).
//
// Values are JSON (strings, numbers, booleans, arrays, dictionaries) plus raw
// data and dates, which travel as the JSON binary values of PropertyListCodec.
// Registered defaults answer reads of keys that hold nothing stored; they live
// in memory only and are never written to the file.
//
// Every write changes the store's values in memory at once, which its reads
// answer, and reaches the disk within half a second: kWriteDelay after the first
// change not yet written, the settings writer's thread writes every change made
// by then in one go, so that a burst of writes costs one file and the caller
// (the main thread, a tap's work) never waits for the disk. synchronize() writes
// at once; so does a store that is destroyed, and the shared stores when the
// process exits (a process killed outright loses the last half second of
// changes). Each write is atomic (AtomicFile): the whole store is written to a
// temporary of its own (mode 0600), synced, and renamed over the file; the
// folder is made (or, found open to others, set to) mode 0700. A crash mid-write leaves the old file whole
// and a stale temporary that the next process to write there removes. A file that is not a property list with
// a dictionary at its root is renamed to "<file>.corrupt" (replacing an older one) and the store reads as
// empty. Writes take an flock on the folder and first re-read the file if it changed, the changes waiting
// laid over what it holds, and reads re-read it when it changed, so two stores on the same file (in one
// process or two) see each other's writes once written and lose none. A failed write is logged; the values
// stay in memory and the next write or synchronize() tries again.
//
// Threads: any thread may call any operation; each store serialises its
// callers with a mutex of its own, which no write to disk holds. The shared
// instances live for the process, unless a test replaces them
// (ScopedSettingsForTesting).
// Throws: std::invalid_argument for a value a property list cannot hold (see
// PropertyListCodec::checkStorable) and for an invalid suite name;
// std::bad_alloc. File errors never throw.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/storage/PropertyListCodec.h"

namespace platform {

class SettingsStore {
public:
    using Data = PropertyListCodec::Data;
    using Date = PropertyListCodec::Date;

    // Name of the standard store's file ("standard.plist"); suite(kStandardName)
    // is standard().
    static constexpr const char* kStandardName = "standard";
    // How long a change waits for more before it is written.
    static constexpr std::chrono::milliseconds kWriteDelay{250};

    // A store kept in `file`, read when first used. The file's folder is meant
    // for settings files alone: writes make it, or narrow it, to mode 0700.
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The process-wide standard store: Paths::preferences()/standard.plist.
    static SettingsStore& standard();
    // The process-wide store of the suite `name`: Paths::preferences()/<name>.plist.
    // Throws std::invalid_argument when `name` is empty, ".", "..", or holds
    // '/' or NUL. The folder is fixed when a store is first asked for; tests
    // move every shared store at once with ScopedSettingsForTesting.
    static SettingsStore& suite(const std::string& name);
    // Writes the changes of every shared store now: before another process is
    // to read them (it runs at exit too).
    static void synchronizeShared();

    const std::filesystem::path& file() const;

    // Adds to (or replaces within) the values read for keys with nothing stored.
    void registerDefaults(const std::map<std::string, nlohmann::json>& defaults);

    // The stored value, else the registered one, else none.
    std::optional<nlohmann::json> objectForKey(const std::string& key) const;

    // A boolean as stored; a number is true when not zero; a string is true
    // when, after blanks, a sign and leading zeros, it starts with Y, y, T, t or
    // a digit 1 to 9 ("YES", "true", "1", "007"). Anything else is false.
    bool boolForKey(const std::string& key) const;
    // A number (reals truncated toward zero and clamped), a boolean as 0 or 1,
    // or the leading integer of a string ("  42abc" is 42, "3.9" is 3, clamped);
    // anything else is 0.
    std::int64_t integerForKey(const std::string& key) const;
    // A number, a boolean as 0 or 1, or the leading decimal number of a string
    // ("2.5e3 dB" is 2500); anything else is 0.
    double doubleForKey(const std::string& key) const;
    // A string, or a number as text ("42", "2.5", a boolean as "1" or "0");
    // anything else is none.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // The value when it is an array (a dictionary); none otherwise.
    std::optional<nlohmann::json> arrayForKey(const std::string& key) const;
    std::optional<nlohmann::json> dictionaryForKey(const std::string& key) const;
    // The value when it is raw data (a date); none otherwise.
    std::optional<Data> dataForKey(const std::string& key) const;
    std::optional<Date> dateForKey(const std::string& key) const;

    // Stores `value` under `key` and has it written; a null value removes the
    // key. Throws std::invalid_argument (storing nothing) when a property list
    // cannot hold the value.
    void setObject(const std::string& key, const nlohmann::json& value);
    void setData(const std::string& key, Data bytes);
    void setDate(const std::string& key, Date when);
    void removeObject(const std::string& key);

    // Replaces the stored value of `key` (none when nothing is stored; registered
    // defaults are not consulted) with what `change` returns, a null removing it,
    // as one step no other writer of the file can come between: the file is
    // written at once, with every change waiting. Returns the new stored value
    // (null when removed). `change` runs under the store's locks and must not
    // use any settings store.
    nlohmann::json updateObject(
        const std::string& key,
        const std::function<nlohmann::json(const std::optional<nlohmann::json>&)>& change);

    // Writes now what waits to be written (and what a failed write left in
    // memory only). True when the file holds every value.
    bool synchronize();

private:
    friend class ScopedSettingsForTesting;

    struct FileIdentity {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNanos = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // What tells one version of a file from the next: the open file `fd`, or
    // `file` when fd is -1; a missing file has the empty identity.
    static FileIdentity identityOf(const std::filesystem::path& file, int fd = -1);

    // The shared stores by name and the folder they live in.
    struct Shared;
    // Shared stores kept in `folder` (empty: Paths::preferences()).
    static std::shared_ptr<Shared> makeShared(std::filesystem::path folder);
    // Makes `next` the shared stores (none: keeps the current ones) and returns
    // those in place before.
    static std::shared_ptr<Shared> exchangeShared(std::shared_ptr<Shared> next);

    // The store's state, which a write waiting on the writer's thread holds
    // weakly: it does nothing once the store is gone.
    struct Core;

    std::shared_ptr<Core> core_;
};

}  // namespace platform
