#pragma once
// A small persistent dictionary: kept in memory and mirrored in one property-list
// file in the caches folder (platform::Paths::caches()), rewritten whole and
// atomically at every store. Values are property-list values in their JSON form
// (platform/storage/PropertyListCodec.h); the cache is meant for a few small values.
//
// A file that is missing or cannot be read as a dictionary gives an empty cache;
// the next store replaces it.
//
// Not thread-safe: one thread (the main queue) uses it. Nothing throws but
// std::bad_alloc.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class CacheObject {
public:
    // Opens the cache kept in `fileName` of the caches folder.
    explicit CacheObject(const std::string& fileName);

    const std::filesystem::path& path() const { return path_; }
    const nlohmann::json& data() const { return data_; }

    // The value stored under `key`, or none.
    std::optional<nlohmann::json> getObjectForKey(const std::string& key) const;
    // Keeps `object` under `key` and rewrites the file; none on success.
    // Answers why when the file could not be written (the value stays in
    // memory), or when `object` is no property-list value (a null at any
    // depth, say): such a value is refused and nothing changes.
    std::optional<std::string> setObjectForKey(const std::string& key, nlohmann::json object);

private:
    std::filesystem::path path_;
    nlohmann::json data_;
};
