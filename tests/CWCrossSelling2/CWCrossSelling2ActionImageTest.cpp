// The image message on a 320 x 568 phone, its pictures served by a loopback server: the picture for
// each orientation fitted to the screen and loaded once, the reports of a close and of a tap, and a
// picture that cannot be had.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2ActionImage.h"
#include "platform/services/ImageDiskCache.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/views/ImageView.h"
#include "tests/CWCrossSelling2/MessagesTestSupport.h"
#include "tests/support/PngHeader.h"
#include "tests/support/TempDir.h"

namespace {

using cwcstest::Names;
using nlohmann::json;
using zkxtest::Answer;

class CWCrossSelling2ActionImageTest : public cwcstest::MessagesTest {
protected:
    // The message kinds are registered before any test starts a message. Both pictures have the
    // proportions of the 320 x 568 screen at twice its size, upright and on its side.
    CWCrossSelling2ActionImageTest() : MessagesTest(ui::Device::phone(320, 568)) {
        CWCrossSelling2ActionFactory::registerMessageKinds();
        server_.on("GET", "/portrait.png",
                   Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(640, 1136)});
        server_.on("GET", "/landscape.png",
                   Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(1136, 640)});
        server_.on("GET", "/gone.png", Answer{.status = 404, .body = "gone"});
    }

    // An image message shown at once, with `more` settings.
    static json image(int id, const json& more) {
        json settings = {{"id", id}, {"type", 5}, {"trigger_type", 1}};
        // Settings in `more` replace the defaults of the same name, as the repeating test does
        // with "trigger_type".
        settings.update(more);
        return settings;
    }
    void rotate(ui::InterfaceOrientation orientation) {
        ui::Device::setInterfaceOrientation(orientation);
        h_.settle();
    }
    // The picture shown and where it is in the presenter's frame.
    std::string picture() const {
        // A loaded picture carries its cache key as its name, so comparing it with key(path) tells
        // which address it came from.
        return h_.viewAs<ui::ImageView>(CWCrossSelling2ActionImage::kTestId)->image().name();
    }
    json frame() const { return h_.json(CWCrossSelling2ActionImage::kTestId)["f"]; }
    std::string key(const char* path) const { return platform::ImageDiskCache::keyFor(server_.url(path)); }
    std::size_t downloads(const char* path) const { return server_.requestsTo(path).size(); }

    // The folder is declared before the loader that is given its path, and so also outlives it.
    // Each test gets its own, so every count of downloads starts from an empty cache.
    zkxtest::TempDir images_;
    platform::ImageLoader::ScopedSharedForTesting loader_{std::make_shared<platform::ImageLoader>(
        platform::ImageLoader::Options{.cacheFolder = images_.path()})};
};

TEST_F(CWCrossSelling2ActionImageTest, EachOrientationShowsItsPictureFittedAndLoadedOnce) {
    startWith({image(1, {{"portrait_url", server_.url("/portrait.png")},
                         {"landscape_url", server_.url("/landscape.png")}})});
    // 640 x 1136 fitted into 280 x 488 (the screen less 20 points round and the status bar above and
    // below), 17 points inside the frame.
    EXPECT_EQ(picture(), key("/portrait.png"));
    // The height limits: 488 / 1136 is about 0.4296 and 280 / 640 is 0.4375. The smaller factor
    // gives a width of 640 x 0.4296 = 274.9, rounded to 275.
    EXPECT_EQ(frame(), json({17, 17, 275, 488}));
    // With 17 points on each side the frame is 309 x 522, at x = (320 - 309) / 2 = 5.5, rounded to
    // 6, and y = (568 - 522) / 2 = 23.
    EXPECT_EQ(h_.json("dimshade.containerView")["f"], json({6, 23, 309, 522}));
    // The picture for the other orientation is not fetched before it is needed.
    EXPECT_EQ(downloads("/landscape.png"), 0u);

    rotate(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(picture(), key("/landscape.png"));
    // On its side the screen leaves 568 - 40 = 528 by 320 - 80 = 240. The height limits again: 240
    // / 640 = 0.375, and 1136 x 0.375 = 426.
    EXPECT_EQ(frame(), json({17, 17, 426, 240}));
    rotate(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(picture(), key("/portrait.png"));
    rotate(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(picture(), key("/landscape.png"));

    // Each picture was shown twice, so the second time must have come without a request.
    EXPECT_EQ(downloads("/portrait.png"), 1u);
    EXPECT_EQ(downloads("/landscape.png"), 1u);
    // Rotations finish nothing.
    EXPECT_EQ(trackingPings(), Names{});
    EXPECT_EQ(pendingIds(), std::vector<long>{1});
}

TEST_F(CWCrossSelling2ActionImageTest, TheOnlyPictureShowsInEitherOrientationFittedToIt) {
    struct Case {
        ui::InterfaceOrientation orientation;
        const char* key;
        const char* path;
        json frame;
    };
    // With one picture only, it is fitted to the space of the orientation it was not made for.
    // Upright, the width limits: 640 x 280 / 1136 = 157.7, rounded to 158. On its side, the height
    // does: 640 x 240 / 1136 = 135.2, rounded to 135.
    const Case cases[] = {
        {ui::InterfaceOrientation::Portrait, "landscape_url", "/landscape.png", {17, 17, 280, 158}},
        {ui::InterfaceOrientation::LandscapeLeft, "portrait_url", "/portrait.png", {17, 17, 135, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ui::Device::setInterfaceOrientation(c.orientation);
        startWith({image(1, {{c.key, server_.url(c.path)}})});
        EXPECT_EQ(picture(), key(c.path));
        EXPECT_EQ(frame(), c.frame);
    }
}

TEST_F(CWCrossSelling2ActionImageTest, FittingKeepsTheProportionsOnWholePoints) {
    struct Case {
        ui::Size picture;
        ui::Size frame;
        ui::Size fitted;
    };
    // The smaller of the two factors wins. For 640 x 1136 in 280 x 528 that is 280 / 640 = 0.4375,
    // and 1136 x 0.4375 = 497; for 100 x 50 it is 2.8, which gives 280 x 140. A picture with no
    // width has no proportions to keep and comes out as nothing.
    const Case cases[] = {
        {{640, 1136}, {280, 528}, {280, 497}},
        {{1136, 640}, {528, 280}, {497, 280}},
        // A small picture grows to the frame.
        {{100, 50}, {280, 528}, {280, 140}},
        {{0, 50}, {280, 528}, {0, 0}},
    };
    for (const auto& c : cases) {
        const auto fitted = CWCrossSelling2ActionImage::fittedSize(c.picture, c.frame);
        EXPECT_EQ(fitted.width, c.fitted.width) << c.picture.width << "x" << c.picture.height;
        EXPECT_EQ(fitted.height, c.fitted.height) << c.picture.width << "x" << c.picture.height;
    }
}

TEST_F(CWCrossSelling2ActionImageTest, CloseAndTapReportTheirIdentifiersAndOpenTheAction) {
    struct Case {
        const char* name;
        json settings;
        bool tap;
        Names tracking;
        std::vector<std::string> opened;
        // Without an identifier to report the message stays, counted, for the next start.
        std::vector<long> pendingCounts;
    };
    const std::string store = "https://store.example/app?id=7";
    // A report reads as message id, identifier, type and trigger type, so "1 no thanks 5 1" is
    // message 1 closed with "no thanks". An empty pendingCounts means that the message is finished
    // and gone; {1} means that it still waits, shown once. In the last case the address is not
    // opened, yet the tap is reported and finishes the message all the same.
    const Case cases[] = {
        {"close", {{"dismiss_button_identifier", "no thanks"}}, false, {"1 no thanks 5 1"}, {}, {}},
        {"close without identifier", {{"action_button_identifier", "install"}}, false, {}, {}, {1}},
        {"tap",
         {{"action_url", store}, {"action_button_identifier", "install"}},
         true,
         {"1 install 5 1"},
         {store},
         {}},
        {"tap without identifier",
         {{"action_url", store}, {"dismiss_button_identifier", "x"}},
         true,
         {},
         {store},
         {1}},
        {"tap on a refused address",
         {{"action_url", "javascript:alert(1)"}, {"action_button_identifier", "install"}},
         true,
         {"1 install 5 1"},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json settings = c.settings;
        settings["portrait_url"] = server_.url("/portrait.png");
        startWith({image(1, settings)});
        ASSERT_TRUE(presenter_.instance().window());
        if (c.tap) {
            h_.tap(CWCrossSelling2ActionImage::kTestId);
        } else {
            close();
        }
        // Gives the animated hide time to end before the window is looked for.
        h_.advance(1);
        EXPECT_EQ(presenter_.instance().window(), nullptr);
        EXPECT_EQ(trackingPings(), c.tracking);
        EXPECT_EQ(application_->opened, c.opened);
        EXPECT_EQ(pendingValues("timesExecuted"), c.pendingCounts);
    }
}

TEST_F(CWCrossSelling2ActionImageTest, ARepeatingPictureClosedByTheUserIsShownRepeatNPlusOneTimes) {
    // Counted before its report, as every kind is: with "repeat_n" 1 it goes after its second show.
    startWith({image(1, {{"portrait_url", server_.url("/portrait.png")},
                         {"dismiss_button_identifier", "no thanks"},
                         {"trigger_type", 3},
                         {"delay_t", 0},
                         {"repeat_t", 60},
                         {"repeat_n", 1}})});
    close();
    // One show counted, and "repeat_n" 1 allows another, so the message stays although its close
    // was reported.
    EXPECT_EQ(pendingValues("timesExecuted"), std::vector<long>{1});
    h_.advance(60);
    ASSERT_TRUE(presenter_.instance().window());
    close();
    EXPECT_TRUE(pendingIds().empty());
    // Sixty times "repeat_t": a third show would have come up by now.
    h_.advance(3600);
    EXPECT_EQ(presenter_.instance().window(), nullptr);
    EXPECT_EQ(trackingPings(), (Names{"1 no thanks 5 3", "1 no thanks 5 3"}));
    EXPECT_EQ(downloads("/portrait.png"), 1u);
}

TEST_F(CWCrossSelling2ActionImageTest, APictureThatCannotBeHadShowsNothingAndTheNextMessageRuns) {
    const json alert = {{"id", 2},
                        {"type", 1},
                        {"trigger_type", 1},
                        {"title", "Jazz Radio"},
                        {"message", "Try it"},
                        {"buttons", {{"ok", {{"type", 0}, {"id", "ok"}, {"txt", "OK"}}}}}};
    startWith(
        {image(1, {{"portrait_url", server_.url("/gone.png")}, {"dismiss_button_identifier", "x"}}), alert});
    EXPECT_EQ(presenter_.instance().window(), nullptr);
    EXPECT_EQ(h_.alert().view().title(), "Jazz Radio");
    // The alert has to be answered for its own report; the failed picture adds none.
    h_.alert().tap(0);
    // Neither counted nor reported: it waits for the next start, which tries the picture again.
    EXPECT_EQ(trackingPings(), Names{"2 ok 1 1"});
    EXPECT_EQ(pendingIds(), std::vector<long>{1});
    EXPECT_EQ(pendingValues("timesExecuted"), std::vector<long>{0});
    // The same address now answers with a picture, so only the earlier failure could still stand
    // in the way.
    server_.on("GET", "/gone.png",
               Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(640, 1136)});
    foreground();
    EXPECT_EQ(picture(), key("/gone.png"));
    // The second request shows that the failure was not kept in the cache.
    EXPECT_EQ(downloads("/gone.png"), 2u);
    close();
    EXPECT_EQ(trackingPings(), (Names{"2 ok 1 1", "1 x 5 1"}));
}

}  // namespace
