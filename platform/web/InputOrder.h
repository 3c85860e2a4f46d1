#pragma once
// Puts each page's input back in the order the page sent it. The page numbers its batches of input
// 1, 2, 3, ... and sends a batch without waiting for the answer to the one before; each batch comes
// on a connection of its own, served on a thread of its own, so a later batch can reach the server
// first. pass() lets a page's batches through in their numbers' order: a batch whose predecessor
// has not passed yet waits for it, but no longer than `patience` (a predecessor that was lost, its
// connection refused or broken, holds the batches after it no longer than that). A batch that comes
// after a later one has passed (it took longer than the patience) passes at once.
//
// Pages are told apart by a key of their own; the order of the `kRememberedPages` pages that sent
// input last is kept, an older page's batches start again from 1.
//
// Thread-safe: pass() is called on the server's threads, and blocks only the one it waits on.
// Nothing throws but std::bad_alloc and what `deliver` throws.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace web {

class InputOrder {
public:
    static constexpr std::size_t kRememberedPages = 64;

    explicit InputOrder(std::chrono::milliseconds patience);

    // Runs `deliver` once batch `number` of `page` may go: after batch number - 1 of the page was
    // delivered, or after the patience. No batch of the page is delivered while `deliver` runs.
    void pass(const std::string& page, std::uint64_t number, const std::function<void()>& deliver);

    // How many batches wait for their predecessors now.
    std::size_t waiting() const;

private:
    struct Page {
        std::uint64_t next = 1;
        std::uint64_t lastUse = 0;
    };

    Page& pageNamed(const std::string& key);

    const std::chrono::milliseconds patience_;
    mutable std::mutex mutex_;
    std::condition_variable passed_;
    std::map<std::string, Page> pages_;
    std::uint64_t uses_ = 0;
    std::size_t waiting_ = 0;
};

}  // namespace web
