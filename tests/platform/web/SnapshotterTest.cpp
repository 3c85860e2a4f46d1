#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/ImageLoader.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Pasteboard.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/web/Snapshotter.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

const json* findNode(const json& node, const std::string& testId) {
    if (node.value("n", "") == testId) return &node;
    for (const auto& child : node["c"]) {
        if (const json* found = findNode(child, testId)) return found;
    }
    return nullptr;
}

TEST(WebSnapshotter, SendsAChangedTreeOnceAndNothingWhenNothingChanged) {
    ui::test::Harness h{ui::Device::phone(375, 667)};
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 20});
    label->setTestId("demo.label");
    label->setText("one");
    h.window()->addSubview(label);
    web::ImageTable images;
    web::Snapshotter snapshotter(images);

    auto first = snapshotter.next();
    ASSERT_TRUE(first);
    const json snapshot = json::parse(*first);
    EXPECT_EQ(snapshot["v"], 1);
    EXPECT_EQ(snapshot["seq"], 1);
    EXPECT_EQ(snapshot["screen"], json::parse(R"({"w":375.0,"h":667.0,"idiom":"phone","scale":2.0,"rtl":false,
                                                  "statusBar":true,"statusBarStyle":"default"})"));
    EXPECT_FALSE(snapshot.contains("log"));
    EXPECT_EQ((*findNode(snapshot["windows"][0]["root"], "demo.label"))["tx"]["s"], "one");
    EXPECT_FALSE(snapshotter.next());

    // A change and its undoing before the next turn: the same JSON, nothing to send.
    label->setText("two");
    label->setText("one");
    EXPECT_FALSE(snapshotter.next());

    label->setText("two");
    auto second = snapshotter.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(json::parse(*second)["seq"], 2);

    // The focus is part of what the page sees.
    auto field = std::make_shared<ui::TextField>(ui::Rect{0, 40, 100, 30});
    h.window()->addSubview(field);
    ASSERT_TRUE(snapshotter.next());
    field->becomeFirstResponder();
    auto focused = snapshotter.next();
    ASSERT_TRUE(focused);
    EXPECT_EQ(json::parse(*focused)["focus"], field->id());

    // So is each copy to the pasteboard, the same text again included, numbered.
    ui::Pasteboard::ScopedGeneralForTesting pasteboard;
    EXPECT_FALSE(json::parse(*focused).contains("clip"));
    for (const auto n : {1, 2}) {
        pasteboard.instance().setString("Listen with me");
        auto copied = snapshotter.next();
        ASSERT_TRUE(copied);
        EXPECT_EQ(json::parse(*copied)["clip"], (json{{"n", n}, {"s", "Listen with me"}}));
    }
}

TEST(WebSnapshotter, CarriesTheApplicationsStateAndStatusBarAndTheToolsLogForTheToolbar) {
    ui::test::Harness h;
    web::ImageTable images;
    std::vector<std::string> log;
    web::Snapshotter snapshotter(images, [&] { return log; });
    const json first = json::parse(*snapshotter.next());
    EXPECT_EQ(first["app"], nullptr);
    EXPECT_EQ(first["log"], json::array());
    // The toolbar shows only when the tool asks for it.
    EXPECT_FALSE(first.contains("toolbar"));
    EXPECT_EQ(json::parse(*web::Snapshotter(images, nullptr, true).next())["toolbar"], true);

    auto application = std::make_shared<ui::Application>();
    ui::Application::start(application, std::make_shared<ui::AppDelegate>());
    application->setShortcutItems({{.type = "com.example.search", .title = "<b>Search</b>"}});
    EXPECT_EQ(json::parse(*snapshotter.next())["app"], json::parse(R"({"state":"active","badge":0,
        "shortcuts":[{"type":"com.example.search","title":"<b>Search</b>"}]})"));

    // Each change of the application alone is a snapshot of its own.
    const std::pair<std::function<void()>, const char*> steps[] = {
        {[&] { application->enterBackground(); }, R"({"app":{"state":"background"}})"},
        {[&] { application->enterForeground(); }, R"({"app":{"state":"active"}})"},
        {[&] { application->setStatusBarStyle(ui::StatusBarStyle::LightContent); },
         R"({"screen":{"statusBarStyle":"light"}})"},
        {[&] { application->setStatusBarHidden(true); }, R"({"screen":{"statusBar":false}})"},
        {[&] { log.push_back("select <b>3</b>"); }, R"({"log":["select <b>3</b>"]})"},
        {[&] { application->terminate(); }, R"({"app":{"state":"terminated"}})"},
    };
    for (const auto& [step, expected] : steps) {
        step();
        auto snapshot = snapshotter.next();
        ASSERT_TRUE(snapshot) << expected;
        const json parsed = json::parse(*snapshot);
        const json wanted = json::parse(expected);
        for (const auto& [part, fields] : wanted.items()) {
            if (!fields.is_object()) {
                EXPECT_EQ(parsed[part], fields);
                continue;
            }
            for (const auto& [field, value] : fields.items()) EXPECT_EQ(parsed[part][field], value) << field;
        }
    }
    // Only the last entries of a long log.
    log.assign(300, "tap");
    EXPECT_EQ(json::parse(*snapshotter.next())["log"].size(), web::Snapshotter::kLogEntries);
    application->setApplicationIconBadgeNumber(3);
    EXPECT_EQ(json::parse(*snapshotter.next())["app"]["badge"], 3);
    EXPECT_FALSE(snapshotter.next());
}

TEST(WebSnapshotter, NumbersNamedImagesAndKeepsPathsAndSecureTextOut) {
    ui::test::Harness h;
    auto icon = std::make_shared<ui::ImageView>(ui::ImageCatalog::named("favorite"));
    icon->setTestId("demo.icon");
    h.window()->addSubview(icon);
    auto password = std::make_shared<ui::TextField>(ui::Rect{0, 40, 100, 30});
    password->setTestId("demo.password");
    password->setSecure(true);
    password->replaceTextFromUser("hunter22");
    h.window()->addSubview(password);
    web::ImageTable images;
    web::Snapshotter snapshotter(images);

    auto text = snapshotter.next();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("hunter22"), std::string::npos);
    EXPECT_EQ(text->find("/images/"), std::string::npos);
    const json snapshot = json::parse(*text);
    const json& root = snapshot["windows"][0]["root"];
    const json& image = (*findNode(root, "demo.icon"))["img"];
    ASSERT_TRUE(image.contains("i"));
    EXPECT_EQ(images.file(image["i"]), ui::ImageCatalog::file("favorite"));
    EXPECT_FALSE(images.file(image["i"].get<int>() + 1));
    EXPECT_FALSE(images.file(0));
    const json& input = (*findNode(root, "demo.password"))["in"];
    EXPECT_EQ(input["secure"], true);
    EXPECT_EQ(input["len"], 8);
    EXPECT_FALSE(input.contains("v"));
}

TEST(WebSnapshotter, NumbersLoadedImagesByTheirDiskCacheFileAndKeepsTheirKeysOut) {
    ui::test::Harness h;
    zkxtest::TempDir cache;
    platform::ImageLoader::ScopedSharedForTesting loader(
        std::make_shared<platform::ImageLoader>(platform::ImageLoader::Options{.cacheFolder = cache.path()}));
    const std::string key = platform::ImageDiskCache::keyFor("https://art.example/cover.png");
    auto artwork = std::make_shared<ui::ImageView>(ui::Image::loaded(key, {3, 2}));
    artwork->setTestId("demo.artwork");
    h.window()->addSubview(artwork);
    // A key that is not one of the cache's gets no number (and no path is formed from it).
    auto forged = std::make_shared<ui::ImageView>(ui::Image::loaded("../../etc/passwd", {3, 2}));
    forged->setTestId("demo.forged");
    h.window()->addSubview(forged);
    web::ImageTable images;
    web::Snapshotter snapshotter(images);

    auto text = snapshotter.next();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find(key), std::string::npos);
    EXPECT_EQ(text->find("passwd"), std::string::npos);
    const json snapshot = json::parse(*text);
    const json& root = snapshot["windows"][0]["root"];
    EXPECT_EQ(snapshot["windows"][0]["key"], true);
    const json& image = (*findNode(root, "demo.artwork"))["img"];
    EXPECT_EQ(image["src"], "loaded");
    ASSERT_TRUE(image.contains("i"));
    EXPECT_EQ(images.file(image["i"]), cache.path() / key);
    EXPECT_FALSE((*findNode(root, "demo.forged"))["img"].contains("i"));
}

}  // namespace
