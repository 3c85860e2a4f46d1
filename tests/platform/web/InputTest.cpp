#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/Harness.h"
#include "platform/web/Input.h"

namespace {

using web::InputEvent;

TEST(WebInput, ParsesEachKindAndRefusesWhatIsNotOneOfThem) {
    auto events = web::parseInput(
        R"([{"k":"touch","ph":"down","x":10.5,"y":20,"seq":3},{"k":"touch","ph":"cancel"},
            {"k":"text","id":7,"s":"jazz"},{"k":"key","id":7,"key":"return"},{"k":"focus","id":7,"on":false},
            {"k":"viewport","w":1280,"h":800}])",
        nullptr);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 6u);
    EXPECT_EQ((*events)[0].kind, InputEvent::Kind::Touch);
    EXPECT_EQ((*events)[0].x, 10.5);
    EXPECT_EQ((*events)[1].phase, InputEvent::Phase::Cancel);
    EXPECT_EQ((*events)[2].text, "jazz");
    EXPECT_EQ((*events)[3].kind, InputEvent::Kind::Key);
    EXPECT_FALSE((*events)[4].on);
    EXPECT_EQ((*events)[5].x, 1280);

    const char* refused[] = {
        "",
        "{",
        "7",
        R"({"k":"fly"})",
        R"({"ph":"down","x":1,"y":1})",
        R"({"k":"touch","ph":"hover","x":1,"y":1})",
        R"({"k":"touch","ph":"down","x":1})",
        R"({"k":"touch","ph":"down","x":"1","y":1})",
        R"({"k":"touch","ph":"down","x":1e400,"y":1})",
        R"({"k":"text","id":-3,"s":"a"})",
        R"({"k":"text","id":3,"s":7})",
        R"({"k":"key","id":3,"key":"escape"})",
        R"({"k":"focus","id":3,"on":1})",
        R"({"k":"viewport","w":0,"h":600})",
        R"({"k":"viewport","w":800,"h":100000})",
        R"([{"k":"touch","ph":"cancel"},{"k":"nope"}])",
    };
    for (const char* body : refused) {
        std::string why;
        EXPECT_FALSE(web::parseInput(body, &why)) << body;
        EXPECT_FALSE(why.empty()) << body;
    }
}

TEST(WebInput, TextIsCappedAtFourThousandNinetySixCharactersBetweenCharacters) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "\xC3\xA9";  // é, two bytes each
    auto events = web::parseInput(nlohmann::json{{"k", "text"}, {"id", 1}, {"s", text}}.dump(), nullptr);
    ASSERT_TRUE(events);
    EXPECT_EQ((*events)[0].text.size(), 2u * web::kMaximumInputText);
}

TEST(WebInput, ReachesTheViewsOfTheModel) {
    ui::test::Harness h;
    auto field = std::make_shared<ui::TextField>(ui::Rect{10, 10, 200, 40});
    std::vector<std::string> changes;
    field->addTarget(ui::EditingChanged, [&](ui::Control& sender) {
        changes.push_back(static_cast<ui::TextField&>(sender).text());
    });
    int returns = 0;
    field->shouldReturn = [&](ui::TextField&) {
        ++returns;
        return true;
    };
    h.window()->addSubview(field);
    auto button = std::make_shared<ui::Button>(ui::Rect{10, 100, 100, 40});
    int taps = 0;
    button->addTarget(ui::TouchUpInside, [&](ui::Control&) { ++taps; });
    h.window()->addSubview(button);

    const auto apply = [&](const std::string& body) {
        auto events = web::parseInput(body, nullptr);
        ASSERT_TRUE(events) << body;
        for (const auto& event : *events) web::apply(event, h.touches());
    };
    const std::string id = std::to_string(field->id());
    apply(R"([{"k":"focus","id":)" + id + R"(,"on":true},{"k":"text","id":)" + id + R"(,"s":"ja"},)" +
          R"({"k":"text","id":)" + id + R"(,"s":"jazz"},{"k":"text","id":)" + id + R"(,"s":"jazz"},)" +
          R"({"k":"key","id":)" + id + R"(,"key":"return"}])");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "jazz");
    EXPECT_EQ(changes, (std::vector<std::string>{"ja", "jazz"}));
    EXPECT_EQ(returns, 1);

    apply(R"([{"k":"touch","ph":"down","x":20,"y":110},{"k":"touch","ph":"up","x":20,"y":110}])");
    EXPECT_EQ(taps, 1);
    // Ids of views that are gone or of another kind are dropped.
    apply(R"({"k":"text","id":)" + std::to_string(button->id()) + R"(,"s":"x"})");
    apply(R"({"k":"text","id":999999999,"s":"x"})");
    apply(R"({"k":"focus","id":)" + id + R"(,"on":false})");
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "jazz");
}

}  // namespace
