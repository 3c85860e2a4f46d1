/*
 * Joins AtomicFile, which moves the bytes, with PropertyListCodec, which turns them into JSON and
 * back, to read and write whole dictionary files.
 */
#include "platform/storage/PropertyListFile.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/PropertyListCodec.h"

namespace platform {

std::optional<nlohmann::json> PropertyListFile::read(const std::filesystem::path& file) {
    auto bytes = AtomicFile::read(file);
    if (!bytes) return std::nullopt;
    return PropertyListCodec::decode(*bytes);
}

std::optional<std::string> PropertyListFile::write(const std::filesystem::path& file,
                                                   const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return std::string("the root of a property list file must be a dictionary");
    std::string bytes;
    // An encoding failure becomes the returned reason here, before AtomicFile::write is reached,
    // so the file on disk stays as it was.
    try {
        bytes = PropertyListCodec::encode(dictionary);
    } catch (const std::invalid_argument& error) {
        return std::string(error.what());
    }
    return AtomicFile::write(file, bytes);
}

}  // namespace platform
