/*
 * Answers each request from the nearest layer that has the image: the memory cache on the main
 * thread, then on a worker the disk cache, then a download whose bytes are checked and written to
 * disk. The outcome returns to the main queue, where the worker becomes idle, the memory cache is
 * filled and the waiters of that address are answered. The request bookkeeping relies on the main
 * thread instead of locks, and workers get copies of what they need. setImage() builds on load()
 * and keeps one handle per view, so a newer load can cancel the older one.
 */
#include "platform/services/ImageLoader.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/Log.h"
#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"
#include "platform/curl/CurlUrl.h"
#include "platform/storage/Paths.h"
#include "platform/ui/views/MainThread.h"

namespace platform {
namespace {

// The address without its query and fragment, which may carry what is not for the console.
std::string printable(const std::string& url) {
    // With neither mark present, find_first_of gives npos and substr keeps the whole text;
    // "a/b.png?k=1#x" becomes "a/b.png".
    return url.substr(0, url.find_first_of("?#"));
}

bool isWebAddress(const std::string& url) {
    auto parsed = platform::curl::CurlUrl::parse(url);
    auto scheme = parsed ? parsed->scheme() : std::nullopt;
    return scheme && (*scheme == "http" || *scheme == "https");
}

}  // namespace

// The caches read options_ and not the moved-from parameter, which works because options_ is
// declared before them in the class.
ImageLoader::ImageLoader(Options options)
    : options_(std::move(options)),
      disk_(std::make_shared<const ImageDiskCache>(options_.cacheFolder, options_.maximumBytes)),
      memory_(options_.memoryBudgetBytes) {
    // At least one worker is made even when fetchesAtOnce is 0, since otherwise waiting addresses
    // would never be fetched.
    for (std::size_t i = 0; i < std::max<std::size_t>(options_.fetchesAtOnce, 1); ++i) {
        workers_.push_back(Queue::serial("image-loader-" + std::to_string(i + 1)));
        idleWorkers_.push_back(i);
    }
}

// Only waiters not yet answered are cancelled: finish() has taken the others out of inFlight_, so
// their posted completions still run.
ImageLoader::~ImageLoader() {
    for (auto& [url, waiters] : inFlight_) {
        for (auto& waiter : waiters) waiter.handle.cancel();
    }
}

std::shared_ptr<ImageLoader> ImageLoader::shared() {
    return SharedInstance<ImageLoader>::get(
        [] { return std::make_shared<ImageLoader>(Options{.cacheFolder = Paths::caches() / "images"}); });
}

// The completion is posted even for a memory hit or a refusal, never called from inside load();
// setImage() depends on this.
Cancelable ImageLoader::load(const std::string& url, Completion completion) {
    ui::assertMainThread();
    Waiter waiter{Cancelable(), std::move(completion)};
    const std::string key = ImageDiskCache::keyFor(url);
    if (auto cached = memory_.find(key)) {
        deliver(waiter, {ui::Image::loaded(key, cached->header.pixels), std::nullopt});
        return waiter.handle;
    }
    if (!isWebAddress(url)) {
        const std::string reason = "only http and https addresses are loaded";
        logDebug("ImageLoader: refused %s: %s", printable(url).c_str(), reason.c_str());
        deliver(waiter, {ui::Image(), reason});
        return waiter.handle;
    }
    // A new address gets an empty list here, so size 1 after the push means that this caller must
    // queue the fetch. Cancelled waiters stay in the list, so their fetch still runs and fills the
    // caches.
    auto& waiters = inFlight_[url];
    waiters.push_back(waiter);
    if (waiters.size() > 1) return waiter.handle;  // joins the fetch under way
    waitingFetches_.push_back(url);
    startFetches();
    return waiter.handle;
}

// Runs when an address is queued and when a worker comes free, the two events that can make a
// pair. With 4 workers and 6 addresses, 4 start and 2 wait for the next free worker.
void ImageLoader::startFetches() {
    while (!idleWorkers_.empty() && !waitingFetches_.empty()) {
        const std::size_t worker = idleWorkers_.back();
        idleWorkers_.pop_back();
        std::string url = std::move(waitingFetches_.front());
        waitingFetches_.pop_front();
        std::string key = ImageDiskCache::keyFor(url);
        // The weak pointer keeps queued work from prolonging the loader's life, while the shared
        // disk cache and the copied options stay valid without it. weak_from_this() needs a loader
        // owned by a shared_ptr; otherwise every result would be dropped.
        workers_[worker].async([self = weak_from_this(), disk = disk_, options = options_,
                                url = std::move(url), key = std::move(key), worker] {
            Outcome outcome = fetch(*disk, options, url, key);
            Queue::main().async([self, url, key, worker, outcome = std::move(outcome)]() mutable {
                auto loader = self.lock();
                if (!loader) return;
                // The worker must be idle again before startFetches() below, or the loop there
                // could not give it the next address.
                loader->idleWorkers_.push_back(worker);
                loader->finish(url, key, std::move(outcome));
                loader->startFetches();
            });
        });
    }
}

// Runs on a worker and is static, so it cannot touch the members that belong to the main thread.
// Each failure comes back as a text in the outcome.
ImageLoader::Outcome ImageLoader::fetch(const ImageDiskCache& disk, const Options& options,
                                        const std::string& url, const std::string& key) {
    try {
        if (auto cached = disk.read(key)) return {std::move(cached), {}};
        platform::curl::CurlEasy easy;
        platform::curl::CurlReceived received;
        // The image's limit caps the body as it arrives and once decoded.
        platform::curl::CurlSetup curl = options.curl;
        curl.maximumAnswerBytes = options.maximumBytes;
        curl.deadline = options.deadline;
        curl.apply(easy, url, received);
        // Refused before the body comes when the answer states its length.
        easy.setOption(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maximumBytes));
        const CURLcode code = easy.perform();
        // The time and size limits are looked at before the general curl code, so the reason names
        // the limit that was hit and not curl's own error.
        if (std::string late = received.timeLimits().message(); !late.empty()) return {std::nullopt, late};
        if (received.bodyTooLarge() || received.receivedTooLarge() || code == CURLE_FILESIZE_EXCEEDED) {
            return {std::nullopt, "larger than " + std::to_string(options.maximumBytes) + " bytes"};
        }
        if (code != CURLE_OK) {
            // The buffer starts with a zero byte when curl left no detail; the general text for
            // the code then stands in.
            const std::string detail = easy.errorBuffer()[0] ? easy.errorBuffer() : curl_easy_strerror(code);
            return {std::nullopt, detail};
        }
        if (const long status = easy.responseCode(); status < 200 || status > 299) {
            return {std::nullopt, "the server answered " + std::to_string(status)};
        }
        // The bytes alone decide whether this is an image; the content type the server states only
        // enriches the error text.
        auto header = ui::ImageHeader::raster(received.body());
        if (!header) {
            const std::string type = easy.contentType();
            return {std::nullopt,
                    "not a PNG, JPEG, GIF or WebP image" + (type.empty() ? "" : " (" + type + ")")};
        }
        // A failed write is logged but not returned as an error: the image is still delivered,
        // only without a disk copy for later runs.
        if (auto error = disk.write(key, received.body())) {
            log("ImageLoader: could not keep %s on disk: %s", printable(url).c_str(), error->c_str());
        }
        return {CachedImage{std::make_shared<const std::string>(received.body()), *header}, {}};
    } catch (const std::exception& error) {
        // An exception leaving the worker would skip the hand-over to the main queue, so the
        // waiters would get no answer and the worker would not become idle.
        return {std::nullopt, error.what()};
    }
}

void ImageLoader::finish(const std::string& url, const std::string& key, Outcome outcome) {
    // The entry goes before anyone is answered, so a later load of this address starts afresh
    // instead of joining a list that has already been served.
    auto node = inFlight_.extract(url);
    Result result;
    if (outcome.image) {
        result.image = ui::Image::loaded(key, outcome.image->header.pixels);
        // Moves the image out, so its pixel size is read first. Filling the cache before delivery
        // lets a completion find the bytes by key.
        memory_.insert(key, std::move(*outcome.image));
    } else {
        result.error = outcome.error;
        logDebug("ImageLoader: refused %s: %s", printable(url).c_str(), outcome.error.c_str());
    }
    if (node.empty()) return;
    for (const auto& waiter : node.mapped()) deliver(waiter, result);
}

// An empty completion is allowed and ignored. Wrapping it in the handle lets a cancel still take
// effect after the result was posted.
void ImageLoader::deliver(const Waiter& waiter, const Result& result) {
    if (!waiter.completion) return;
    Queue::main().async(waiter.handle.wrap([completion = waiter.completion, result] { completion(result); }));
}

void ImageLoader::setImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                           ui::Image placeholder, Completion completion) {
    ui::assertMainThread();
    // Comes before the cache lookup, because an older load still running could otherwise replace
    // the image shown from memory.
    cancel(*view);
    const std::string key = ImageDiskCache::keyFor(url);
    if (auto cached = memory_.find(key)) {
        // Shown at once, so a reused cell does not flash its placeholder.
        Result result{ui::Image::loaded(key, cached->header.pixels), std::nullopt};
        view->setImage(result.image);
        // This load has no entry in viewLoads_ and its handle is kept nowhere, so cancel() cannot
        // stop this completion.
        deliver({Cancelable(), std::move(completion)}, result);
        return;
    }
    view->setImage(std::move(placeholder));
    const auto id = view->id();
    std::weak_ptr<ui::ImageView> weakView = view;
    // The entry is stored after load() returns, and the handler that erases it runs later from the
    // main queue. Were it called directly, the erase would come first and leave a stale entry. An
    // older load cannot erase a newer one's entry, as it was cancelled above.
    viewLoads_[id] = load(url, [self = weak_from_this(), weakView, id, completion](const Result& result) {
        if (auto shown = weakView.lock(); shown && result.image) shown->setImage(result.image);
        if (auto loader = self.lock()) loader->viewLoads_.erase(id);
        if (completion) completion(result);
    });
}

void ImageLoader::cancel(const ui::ImageView& view) {
    ui::assertMainThread();
    if (auto found = viewLoads_.find(view.id()); found != viewLoads_.end()) {
        found->second.cancel();
        viewLoads_.erase(found);
    }
}

// A memory hit also counts as a use and delays the image's eviction; a disk hit is not put into
// the memory cache.
std::shared_ptr<const std::string> ImageLoader::bytes(const std::string& key) const {
    if (auto cached = memory_.find(key)) return cached->bytes;
    if (auto cached = disk_->read(key)) return cached->bytes;
    return nullptr;
}

}  // namespace platform
