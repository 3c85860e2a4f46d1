// The image loader against the loopback test server: caches in memory and on disk, refusals with
// their reasons, per-view loads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/runloop/RunLoop.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/test/Harness.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace {

using platform::ImageLoader;
using zkxtest::Answer;

// A 3 x 2 PNG header, as much as the loader reads.
const std::string kPng =
    std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02", 24) + "rest of the file";

// A cache folder and a server per test, so neither files nor request counts carry over between
// tests.
struct Fixture : ::testing::Test {
    ui::test::Harness harness;
    zkxtest::TempDir cache;
    zkxtest::TestServer server;

    // Loaders made in one test share the cache folder but not their memory; making a second one is
    // how a test reaches the disk cache.
    std::shared_ptr<ImageLoader> makeLoader(std::size_t maximumBytes = ImageLoader::kMaximumBytes) {
        return std::make_shared<ImageLoader>(
            ImageLoader::Options{.cacheFolder = cache.path(), .maximumBytes = maximumBytes});
    }
    // Loads and waits for the answer.
    ImageLoader::Result load(ImageLoader& loader, const std::string& url) {
        std::optional<ImageLoader::Result> result;
        loader.load(url, [&](const ImageLoader::Result& r) { result = r; });
        harness.settle();
        // If no answer came, the failure names the address and the caller gets an empty result, so
        // the test goes on without reading an empty optional.
        EXPECT_TRUE(result) << url;
        return result.value_or(ImageLoader::Result{});
    }
};

using ImageLoaderTest = Fixture;

TEST_F(ImageLoaderTest, AnImageIsFetchedOnceThenServedFromMemoryThenFromDisk) {
    // The answer is registered by path, and requestsTo() counts by path, so the "?size=100" in the
    // address below changes neither.
    server.on("GET", "/art.png", Answer{.contentType = "image/png", .body = kPng});
    const std::string url = server.url("/art.png?size=100");
    auto loader = makeLoader();

    auto first = load(*loader, url);
    ASSERT_FALSE(first.error) << *first.error;
    EXPECT_EQ(first.image.source(), ui::Image::Source::Loaded);
    // What follows the header in kPng is plain text, so the size can have come from the header
    // alone.
    EXPECT_EQ(first.image.size(), (ui::Size{3, 2}));
    EXPECT_EQ(load(*loader, url).image, first.image);  // memory
    EXPECT_EQ(server.requestsTo("/art.png").size(), 1u);

    // A new loader (as in a new run) has an empty memory: the disk answers.
    auto fresh = makeLoader();
    EXPECT_EQ(load(*fresh, url).image, first.image);
    EXPECT_EQ(server.requestsTo("/art.png").size(), 1u);
    // An image's name is its cache key, and bytes() gives back the whole body stored under it, not
    // just the part that was inspected.
    EXPECT_EQ(*fresh->bytes(first.image.name()), kPng);

    // The cache folder holds one file, named by the address's SHA-256, readable by us alone.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(cache.path())) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(platform::ImageDiskCache::isKey(files[0].filename().string())) << files[0];
    EXPECT_EQ(files[0].filename(), first.image.name());
    struct stat info {};
    ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ImageLoaderTest, WhatIsNotAWebImageIsRefusedWithItsReason) {
    // A small limit: what is refused is a body over the limit, whatever the limit.
    constexpr std::size_t kLimit = 64 * 1024;
    // The body starts with a valid header and adds 131072 bytes, twice the limit, so its size is
    // the one reason to refuse it. It is served in two ways, plain and streamed, and the limit has
    // to hold for both.
    const std::string big = kPng + std::string(2 * kLimit, 'x');
    server.on("GET", "/big.png", Answer{.contentType = "image/png", .body = big});
    server.on("GET", "/big-streamed.png", Answer{.contentType = "image/png", .body = big, .streamed = true});
    server.on("GET", "/page.png", Answer{.contentType = "text/html", .body = "<!DOCTYPE html><html></html>"});
    // The body is a valid image, which shows that the status alone is enough for a refusal.
    server.on("GET", "/gone.png", Answer{.status = 404, .contentType = "image/png", .body = kPng});
    struct Case {
        std::string url;
        const char* reason;
    };
    const Case cases[] = {
        {server.url("/big.png"), "larger than 65536 bytes"},
        {server.url("/big-streamed.png"), "larger than 65536 bytes"},
        {server.url("/page.png"), "not a PNG, JPEG, GIF or WebP image (text/html)"},
        {server.url("/gone.png"), "the server answered 404"},
        {"file:///etc/passwd", "only http and https addresses are loaded"},
        {"ftp://127.0.0.1/x.png", "only http and https addresses are loaded"},
    };
    auto loader = makeLoader(kLimit);
    for (const auto& c : cases) {
        // A new capture for each case, so that the single line expected below belongs to this
        // address.
        zkxtest::ScopedConsoleCapture console;
        auto result = load(*loader, c.url);
        EXPECT_FALSE(result.image) << c.url;
        EXPECT_EQ(result.error.value_or(""), c.reason) << c.url;
        const auto lines = console.lines();
        ASSERT_EQ(lines.size(), 1u) << c.url;
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(std::filesystem::is_empty(cache.path()) || !std::filesystem::exists(cache.path()));
}

TEST_F(ImageLoaderTest, AViewShowsItsPlaceholderThenOnlyItsLastAddress) {
    server.on("GET", "/a.png", Answer{.contentType = "image/png", .body = kPng});
    server.on("GET", "/b.png", Answer{.contentType = "image/png", .body = kPng + "b"});
    auto loader = makeLoader();
    auto view = std::make_shared<ui::ImageView>();
    const auto placeholder = ui::Image::named("artwork_placeholder", {64, 64});

    // A reused cell: the first address is cancelled by the second.
    loader->setImage(view, server.url("/a.png"), placeholder);
    EXPECT_EQ(view->image(), placeholder);
    int completions = 0;
    loader->setImage(view, server.url("/b.png"), placeholder,
                     [&](const ImageLoader::Result&) { ++completions; });
    harness.settle();
    EXPECT_EQ(view->image().name(), platform::ImageDiskCache::keyFor(server.url("/b.png")));
    EXPECT_EQ(completions, 1);

    // From memory, at once; a failure keeps the placeholder; a view gone first gets nothing.
    loader->setImage(view, server.url("/a.png"), placeholder);
    // Read without settling, so the picture was already in memory although its one earlier load
    // was cancelled. Cancelling drops the answer to the view but lets the fetch finish and be
    // cached.
    EXPECT_EQ(view->image().name(), platform::ImageDiskCache::keyFor(server.url("/a.png")));
    // No answer is registered for this path, so the load fails. The view goes back from the
    // earlier picture to the placeholder and stays there.
    loader->setImage(view, server.url("/missing.png"), placeholder);
    harness.settle();
    EXPECT_EQ(view->image(), placeholder);
    // No expectation follows: the point is that an answer arriving after the view is released does
    // no harm.
    auto doomed = std::make_shared<ui::ImageView>();
    loader->setImage(doomed, server.url("/c.png"), placeholder);
    doomed.reset();
    harness.settle();
}

TEST_F(ImageLoaderTest, LoadsOfOneAddressShareOneFetchAndCancelledOnesHearNothing) {
    server.on("GET", "/a.png", Answer{.contentType = "image/png", .body = kPng});
    auto loader = makeLoader();
    // The weights tell the callbacks apart: 1 for each picture delivered and 100 for the cancelled
    // load. A total of 2 means that both others were heard and the cancelled one was not; 102
    // would mean that it was heard too.
    int heard = 0;
    loader->load(server.url("/a.png"), [&](const ImageLoader::Result& r) { heard += r.image ? 1 : 0; });
    auto cancelled = loader->load(server.url("/a.png"), [&](const ImageLoader::Result&) { heard += 100; });
    loader->load(server.url("/a.png"), [&](const ImageLoader::Result& r) { heard += r.image ? 1 : 0; });
    // Cancels the middle one of three loads waiting on the same fetch, which must go on for the
    // other two.
    cancelled.cancel();
    harness.settle();
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(server.requestsTo("/a.png").size(), 1u);
}

TEST_F(ImageLoaderTest, AHostThatTricklesHoldsBackNoOtherPictureAndItsFetchEndsAtTheDeadline) {
    // Two bytes every 200 ms: never slow enough for the silence limit.
    server.on("GET", "/slow.png",
              Answer{.contentType = "image/png",
                     .body = kPng + std::string(100000, 'x'),
                     .trickleBytes = 2,
                     .trickleInterval = std::chrono::milliseconds(200)});
    server.on("GET", "/art.png", Answer{.contentType = "image/png", .body = kPng});
    auto loader = makeLoader();
    std::optional<ImageLoader::Result> slow;
    loader->load(server.url("/slow.png"), [&](const ImageLoader::Result& r) { slow = r; });
    // More pictures than fetches at once: the slow one holds back none of them.
    constexpr int kPictures = 10;
    int loaded = 0;
    // Each query makes a different address, so these are ten separate fetches; ten loads of one
    // address would share a single fetch and prove nothing here.
    for (int i = 0; i < kPictures; ++i)
        loader->load(server.url("/art.png?n=" + std::to_string(i)),
                     [&](const ImageLoader::Result& r) { loaded += r.image ? 1 : 0; });
    // Waits for the ten pictures and not for the loader to be idle. At 10 bytes a second the slow
    // body of about 100,000 bytes would take well over two hours.
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return loaded == kPictures; },
                                            platform::RunLoop::scaledTimeout(std::chrono::seconds(20))));
    EXPECT_FALSE(slow) << "the trickling answer ended early";

    // The deadline runs on the harness clock, so moving that clock 31 seconds ahead ends the fetch
    // with no real wait. The 20-second limits are there to stop a hung test.
    harness.clock().advance(ImageLoader::Options{}.deadline + std::chrono::seconds(1));
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return slow.has_value(); },
                                            platform::RunLoop::scaledTimeout(std::chrono::seconds(20))))
        << "the trickling answer was still awaited past the deadline";
    EXPECT_FALSE(slow->image);
    EXPECT_TRUE(slow->error.value_or("").starts_with("Operation timed out after 30 seconds")) << *slow->error;
}

}  // namespace
