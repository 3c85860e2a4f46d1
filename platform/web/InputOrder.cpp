/*
 * Lets batches through under one mutex: pass() waits on a condition variable, runs `deliver` with
 * the mutex held, then advances the page's `next` and wakes the waiters. `deliver` must therefore
 * not call back into this object.
 */
#include "platform/web/InputOrder.h"

#include <algorithm>

namespace web {

InputOrder::InputOrder(std::chrono::milliseconds patience) : patience_(patience) {}

InputOrder::Page& InputOrder::pageNamed(const std::string& key) {
    auto it = pages_.find(key);
    if (it == pages_.end()) {
        if (pages_.size() >= kRememberedPages) {
            // The page with the smallest `lastUse`, the one unused longest, makes room.
            pages_.erase(std::min_element(pages_.begin(), pages_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            }));
        }
        it = pages_.emplace(key, Page{}).first;
    }
    it->second.lastUse = ++uses_;
    return it->second;
}

void InputOrder::pass(const std::string& page, std::uint64_t number, const std::function<void()>& deliver) {
    std::unique_lock lock(mutex_);
    // Looked up again after each wait: the page may have been forgotten meanwhile.
    if (pageNamed(page).next < number) {
        ++waiting_;
        passed_.wait_for(lock, patience_, [&] { return pageNamed(page).next >= number; });
        --waiting_;
    }
    deliver();
    Page& entry = pageNamed(page);
    // A late batch must not move `next` back: with `next` at 6, batch 3 leaves it at 6.
    entry.next = std::max(entry.next, number + 1);
    passed_.notify_all();
}

std::size_t InputOrder::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

}  // namespace web
