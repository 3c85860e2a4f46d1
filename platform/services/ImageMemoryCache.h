#pragma once
// The image loader's memory cache: the bytes and header of recently used images by cache key, the
// least recently used going first once their total passes a budget. An image larger than the whole
// budget is not kept.
//
// Thread-safe: the loader fills it on the main thread, the renderer reads it from its own threads.
// Nothing throws but std::bad_alloc.

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/resources/ImageHeader.h"

namespace platform {

struct CachedImage {
    std::shared_ptr<const std::string> bytes;
    ui::ImageHeader header;
};

class ImageMemoryCache {
public:
    explicit ImageMemoryCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

    // The image under `key`, which becomes the most recently used.
    std::optional<CachedImage> find(const std::string& key);
    void insert(const std::string& key, CachedImage image);
    std::size_t totalBytes() const;

private:
    using Order = std::list<std::string>;  // most recently used first
    struct Slot {
        CachedImage image;
        Order::iterator position;
    };

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::map<std::string, Slot> slots_;
    Order order_;
    std::size_t total_ = 0;
};

}  // namespace platform
