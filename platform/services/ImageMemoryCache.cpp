/*
 * Pairs a map of images with a list of keys in order of use, both under one mutex; each slot
 * stores its list position, so a key can be moved or removed without a search of the list.
 */
#include "platform/services/ImageMemoryCache.h"

namespace platform {

std::optional<CachedImage> ImageMemoryCache::find(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = slots_.find(key);
    if (found == slots_.end()) return std::nullopt;
    // splice relinks the node without invalidating iterators, so the stored position stays right.
    order_.splice(order_.begin(), order_, found->second.position);
    return found->second.image;
}

void ImageMemoryCache::insert(const std::string& key, CachedImage image) {
    const std::size_t size = image.bytes ? image.bytes->size() : 0;
    // Without this check an oversized image would push out every other one and then itself.
    if (size > budget_) return;
    std::lock_guard lock(mutex_);
    if (auto found = slots_.find(key); found != slots_.end()) {
        total_ -= found->second.image.bytes ? found->second.image.bytes->size() : 0;
        order_.erase(found->second.position);
        slots_.erase(found);
    }
    order_.push_front(key);
    slots_.emplace(key, Slot{std::move(image), order_.begin()});
    total_ += size;
    // With a budget of 100, going from 90 to 120 drops the oldest, say 25, and stops at 95.
    while (total_ > budget_) {
        auto oldest = slots_.find(order_.back());
        total_ -= oldest->second.image.bytes ? oldest->second.image.bytes->size() : 0;
        slots_.erase(oldest);
        order_.pop_back();
    }
}

std::size_t ImageMemoryCache::totalBytes() const {
    std::lock_guard lock(mutex_);
    return total_;
}

}  // namespace platform
