#pragma once
// The files the page may load as images, by opaque number: the renderer numbers each image file
// the first time a snapshot shows it, and the server answers /img/<n> only from this table, so no
// path ever comes from a request. Thread-safe; nothing throws but std::bad_alloc.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace web {

class ImageTable {
public:
    // The number of `file`, numbered now if it is new (from 1).
    int numberFor(const std::filesystem::path& file);
    std::optional<std::filesystem::path> file(int number) const;

private:
    mutable std::mutex mutex_;
    std::map<std::filesystem::path, int> numbers_;
    std::vector<std::filesystem::path> files_;
};

}  // namespace web
