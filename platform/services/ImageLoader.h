#pragma once
// Loads images from http and https addresses for image views: libcurl on worker queues of its own,
// a few fetches at a time, each ended at its deadline however slowly its host answers (so that a
// slow host holds back no other picture for long), a memory cache of recently used images and a
// disk cache (ImageDiskCache, files named by the SHA-256 of the address), so an image is fetched
// once and a later run reads it from disk.
//
// What is refused, each traced with its reason (platform::logDebug) and answered as an error: addresses that
// are not http or https (file:, data:, ...); answers other than 2xx; bodies over 10 MiB (by their length or
// as they arrive); bodies whose first bytes are not a PNG, JPEG, GIF or WebP image (an HTML page, a
// text); fetches past their deadline. TLS is verified (the one curl set-up, platform/curl/CurlSetup.h).
//
// Results reach the caller on the main queue. Several loads of one address while it is being
// fetched share the fetch. Each load can be cancelled; setImage() cancels the view's previous load,
// so a reused cell never shows the image of its last row. The loaded image is
// ui::Image::loaded(key, size in pixels); the renderer serves its bytes by key (bytes()).
//
// Threads: load, setImage and cancel on the main thread; bytes() and fileFor() from any thread.
// The loader must outlive nothing it started: work still running when it goes delivers nothing.
// Nothing throws but std::bad_alloc.

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SharedInstance.h"
#include "platform/curl/CurlSetup.h"
#include "platform/runloop/Cancelable.h"
#include "platform/runloop/Queue.h"
#include "platform/services/ImageDiskCache.h"
#include "platform/services/ImageMemoryCache.h"
#include "platform/ui/resources/Image.h"
#include "platform/ui/views/ImageView.h"

namespace platform {

class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
public:
    static constexpr std::size_t kMaximumBytes = 10 * 1024 * 1024;

    struct Options {
        // The disk cache's folder (made 0700 when first written).
        std::filesystem::path cacheFolder;
        std::size_t maximumBytes = kMaximumBytes;
        std::size_t memoryBudgetBytes = 32 * 1024 * 1024;
        platform::curl::CurlSetup curl{
            .userAgent = "ImageLoader", .connectTimeoutSeconds = 15, .lowSpeedTimeSeconds = 20};
        // Fetches under way at the same time, each on a thread of its own; the others wait their turn.
        std::size_t fetchesAtOnce = 4;
        // How long a fetch may take in all, however slowly its host answers, on the process clock.
        std::chrono::seconds deadline{30};
    };

    // The image, or none with the reason (already logged).
    struct Result {
        ui::Image image;
        std::optional<std::string> error;
    };
    using Completion = std::function<void(const Result& result)>;

    explicit ImageLoader(Options options);
    ~ImageLoader();

    // The process's loader, caching in Paths::caches()/images.
    static std::shared_ptr<ImageLoader> shared();
    using ScopedSharedForTesting = SharedInstance<ImageLoader>::ScopedReplacement;

    // Loads `url`; `completion` runs on the main queue unless the handle is cancelled first.
    Cancelable load(const std::string& url, Completion completion);

    // Shows `placeholder` in `view` at once, then the image of `url` once loaded (the placeholder
    // stays on failure); cancels the view's earlier load. `completion`, when given, runs after.
    void setImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                  ui::Image placeholder = {}, Completion completion = {});
    // Cancels the view's load, if any.
    void cancel(const ui::ImageView& view);

    // The bytes of a loaded image by key (memory, then disk); none when it is not cached.
    std::shared_ptr<const std::string> bytes(const std::string& key) const;
    // The disk file of a key (the renderer's image table); none for a text that is not a key.
    std::optional<std::filesystem::path> fileFor(const std::string& key) const { return disk_->fileFor(key); }

private:
    struct Waiter {
        Cancelable handle;
        Completion completion;
    };
    // What the worker found for an address: the image, or the reason it was refused.
    struct Outcome {
        std::optional<CachedImage> image;
        std::string error;
    };

    static Outcome fetch(const ImageDiskCache& disk, const Options& options, const std::string& url,
                         const std::string& key);
    // Starts the waiting fetches that free workers can take.
    void startFetches();
    void finish(const std::string& url, const std::string& key, Outcome outcome);
    void deliver(const Waiter& waiter, const Result& result);

    const Options options_;
    const std::shared_ptr<const ImageDiskCache> disk_;
    mutable ImageMemoryCache memory_;
    std::vector<Queue> workers_;
    // The workers without a fetch, and the addresses waiting for one, oldest first (main thread).
    std::vector<std::size_t> idleWorkers_;
    std::deque<std::string> waitingFetches_;
    // Addresses being fetched or waiting for it, and who waits for them (main thread).
    std::map<std::string, std::vector<Waiter>> inFlight_;
    // Each view's current load, by view id (main thread).
    std::map<std::uint64_t, Cancelable> viewLoads_;
};

}  // namespace platform
