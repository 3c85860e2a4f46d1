/*
 * Loads a dictionary from its file once, answers reads from memory, and writes the whole
 * dictionary back at each accepted store.
 */
#include "ads/CacheObject.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/Log.h"
#include "platform/storage/Paths.h"
#include "platform/storage/PropertyListCodec.h"
#include "platform/storage/PropertyListFile.h"

CacheObject::CacheObject(const std::string& fileName) : path_(platform::Paths::caches() / fileName) {
    if (auto stored = platform::PropertyListFile::read(path_)) {
        data_ = std::move(*stored);
        return;
    }
    // An object rather than a null value, so that find() and the keyed store work on an empty
    // cache.
    data_ = nlohmann::json::object();
    std::error_code error;
    // A missing file is normal on first use and stays silent; the log is for one that exists but
    // could not be read.
    if (std::filesystem::exists(path_, error)) {
        platform::log("CacheObject: %s holds no readable dictionary; the cache starts empty", path_.c_str());
    }
}

std::optional<nlohmann::json> CacheObject::getObjectForKey(const std::string& key) const {
    const auto found = data_.find(key);
    if (found == data_.end()) return std::nullopt;
    return *found;
}

std::optional<std::string> CacheObject::setObjectForKey(const std::string& key, nlohmann::json object) {
    // Refused before it is kept: a value the file cannot hold would keep every later store from it.
    try {
        platform::PropertyListCodec::checkStorable(object);
    } catch (const std::invalid_argument& error) {
        return std::string(error.what());
    }
    data_[key] = std::move(object);
    // Memory is updated first, so after a failed write the next successful store also saves this
    // value.
    auto error = platform::PropertyListFile::write(path_, data_);
    if (error) platform::log("CacheObject: %s not written: %s", path_.c_str(), error->c_str());
    return error;
}
