/*
 * Feeds JSON bodies to web::parseInput and checks both halves of the input path: which bodies
 * become events, and what web::apply then does with those events. The parsing tests look at the
 * event fields or at the reason given for a refusal. The others build a window in a harness, send
 * bodies through applyBody and watch the controls, the scroll view or the application for effects.
 * For the application, a delegate and an application subclass write into one shared list of
 * strings, so a dropped event shows as a list that stays empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/services/UrlOpener.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/test/Harness.h"
#include "platform/web/Input.h"
#include "tests/support/ScopedConsoleCapture.h"

namespace {

using web::InputEvent;

// Takes one body through parsing and then applies its events in array order to the given router,
// so later events see the state the earlier ones left. The body must parse: a test that expects an
// event to be dropped relies on it being well formed and then ignored by apply.
void applyBody(const std::string& body, ui::TouchRouter& router) {
    auto events = web::parseInput(body, nullptr);
    // A failed ASSERT leaves this helper but not the test that called it. The events are then not
    // applied, and the caller's later expectations fail as well.
    ASSERT_TRUE(events) << body;
    for (const auto& event : *events) web::apply(event, router);
}

using Calls = std::vector<std::string>;

// Writes down the links and shortcuts that reach it.
class RecordingDelegate : public ui::AppDelegate {
public:
    explicit RecordingDelegate(Calls& calls) : calls_(calls) {}

    // Says yes to the selectors of the two callbacks overridden below and no to others, so a
    // callback added to this class needs its selector added here too.
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "application:openURL:options:" ||
               selector == "application:performActionForShortcutItem:completionHandler:";
    }
    bool applicationOpenURL(ui::Application&, const std::string& url, const ui::OpenURLOptions&) override {
        calls_.push_back("open " + url);
        return true;
    }
    void applicationPerformActionForShortcutItem(ui::Application&, const ui::ShortcutItem& item,
                                                 std::function<void(bool)> completion) override {
        // Records the title although the input names a type. "shortcut Recents" therefore proves
        // that the type was looked up among the application's registered items.
        calls_.push_back("shortcut " + item.title);
        completion(true);
    }

private:
    // Held by reference, so the list must outlive the delegate.
    Calls& calls_;
};

// Remote commands arrive at the application object itself rather than at its delegate, hence this
// second recorder. Both write to the same list, which keeps their calls in one order.
class RecordingApplication : public ui::Application {
public:
    explicit RecordingApplication(Calls& calls) : calls_(calls) {}
    void remoteControlReceived(const ui::RemoteControlEvent& event) override {
        // Type and subtype are written as plain numbers, so the toggle command reads "remote
        // 2/103" in the expectations.
        calls_.push_back("remote " + std::to_string(event.type) + "/" + std::to_string(event.subtype));
    }

private:
    Calls& calls_;
};

TEST(WebInput, ParsesEachKindAndRefusesWhatIsNotOneOfThem) {
    // One array with eleven events, whose order gives the indexes used below. The cancel has no
    // position, which is accepted, while a down without y is refused further on.
    auto events = web::parseInput(
        R"([{"k":"touch","ph":"down","x":10.5,"y":20,"seq":3},{"k":"touch","ph":"cancel"},
            {"k":"text","id":7,"s":"jazz"},{"k":"key","id":7,"key":"return"},{"k":"focus","id":7,"on":false},
            {"k":"viewport","w":1280,"h":800},{"k":"app","ev":"foreground","seq":9},
            {"k":"open","url":"https://example.org/radio/7"},{"k":"shortcut","type":"com.example.search"},
            {"k":"remote","cmd":"next"},{"k":"keyboard","h":291.5}])",
        nullptr);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 11u);
    EXPECT_EQ((*events)[0].kind, InputEvent::Kind::Touch);
    // 10.5 has an exact binary form, so plain equality holds here, as it does for 291.5 below.
    EXPECT_EQ((*events)[0].x, 10.5);
    EXPECT_EQ((*events)[1].phase, InputEvent::Phase::Cancel);
    EXPECT_EQ((*events)[2].text, "jazz");
    EXPECT_EQ((*events)[3].kind, InputEvent::Kind::Key);
    EXPECT_FALSE((*events)[4].on);
    // Events of different kinds share fields: a viewport's width lands in x and a keyboard's
    // height in y, while text carries typed text, a link or a shortcut type.
    EXPECT_EQ((*events)[5].x, 1280);
    EXPECT_EQ((*events)[6].kind, InputEvent::Kind::App);
    EXPECT_EQ((*events)[6].lifecycle, InputEvent::Lifecycle::Foreground);
    EXPECT_EQ((*events)[7].kind, InputEvent::Kind::Open);
    EXPECT_EQ((*events)[7].text, "https://example.org/radio/7");
    EXPECT_EQ((*events)[8].kind, InputEvent::Kind::Shortcut);
    EXPECT_EQ((*events)[8].text, "com.example.search");
    EXPECT_EQ((*events)[9].kind, InputEvent::Kind::Remote);
    EXPECT_EQ((*events)[9].remote, InputEvent::Remote::NextTrack);
    EXPECT_EQ((*events)[10].kind, InputEvent::Kind::Keyboard);
    EXPECT_EQ((*events)[10].y, 291.5);

    // Bodies that must be refused: broken JSON, a value that is no event, an unknown or absent
    // kind, and fields that are absent, of the wrong type or out of range, such as 1e400, which no
    // double can hold. The array with a good touch and an unknown kind shows that one bad event
    // refuses the whole body.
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
        R"({"k":"keyboard"})",
        R"({"k":"keyboard","h":-1})",
        R"({"k":"keyboard","h":"216"})",
        R"([{"k":"touch","ph":"cancel"},{"k":"nope"}])",
        R"({"k":"app"})",
        R"({"k":"app","ev":"sleep"})",
        R"({"k":"app","ev":["background"]})",
        R"({"k":"open"})",
        R"({"k":"open","url":7})",
        R"({"k":"shortcut","type":null})",
        R"({"k":"remote","cmd":"previous"})",
        R"({"k":"remote","cmd":"TOGGLE"})",
        R"({"k":"value","v":0.5})",
        R"({"k":"value","id":3})",
        R"({"k":"value","id":3,"v":true})",
        R"({"k":"value","id":3,"v":""})",
        R"({"k":"value","id":3,"v":0.5,"ph":"drag"})",
        R"({"k":"value","id":3,"v":1e400})",
    };
    for (const char* body : refused) {
        // Fresh for each body, so a reason left by the one before cannot satisfy the check below.
        std::string why;
        EXPECT_FALSE(web::parseInput(body, &why)) << body;
        EXPECT_FALSE(why.empty()) << body;
    }
}

TEST(WebInput, TextIsCappedAtFourThousandNinetySixCharactersBetweenCharacters) {
    std::string text;
    // The 5000 characters take 10000 bytes. With a cap of 4096 characters the result has 8192
    // bytes; a cap that counted bytes would leave half of that.
    for (int i = 0; i < 5000; ++i) text += "\xC3\xA9";  // é, two bytes each
    auto events = web::parseInput(nlohmann::json{{"k", "text"}, {"id", 1}, {"s", text}}.dump(), nullptr);
    ASSERT_TRUE(events);
    EXPECT_EQ((*events)[0].text.size(), 2u * web::kMaximumInputText);

    // A link or a shortcut type is refused rather than cut into another one.
    const std::string longest = "https://example.org/" + std::string(web::kMaximumInputText - 20, 'a');
    // The prefix is 20 characters long, so this link has exactly the maximum length and passes.
    // One more letter takes it over.
    EXPECT_TRUE(web::parseInput(nlohmann::json{{"k", "open"}, {"url", longest}}.dump(), nullptr));
    EXPECT_FALSE(web::parseInput(nlohmann::json{{"k", "open"}, {"url", longest + "a"}}.dump(), nullptr));
    EXPECT_FALSE(web::parseInput(nlohmann::json{{"k", "shortcut"}, {"type", text}}.dump(), nullptr));
}

TEST(WebInput, ReachesTheViewsOfTheModel) {
    ui::test::Harness h;
    auto field = std::make_shared<ui::TextField>(ui::Rect{10, 10, 200, 40});
    std::vector<std::string> changes;
    // Stores the text as it stands when the change is reported, so the list shows both how many
    // changes there were and what each one left.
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

    const auto apply = [&](const std::string& body) { applyBody(body, h.touches()); };
    const std::string id = std::to_string(field->id());
    // Focus, "ja", "jazz", "jazz" again, then return. Each text event carries the field's whole
    // content and replaces what was there; appending would give "jajazzjazz".
    apply(R"([{"k":"focus","id":)" + id + R"(,"on":true},{"k":"text","id":)" + id + R"(,"s":"ja"},)" +
          R"({"k":"text","id":)" + id + R"(,"s":"jazz"},{"k":"text","id":)" + id + R"(,"s":"jazz"},)" +
          R"({"k":"key","id":)" + id + R"(,"key":"return"}])");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "jazz");
    // Two entries for three text events: sending the same text again reports no change.
    EXPECT_EQ(changes, (std::vector<std::string>{"ja", "jazz"}));
    EXPECT_EQ(returns, 1);

    // The point (20, 110) lies inside the button, which covers x from 10 to 110 and y from 100 to
    // 140, so down and up there make one tap.
    apply(R"([{"k":"touch","ph":"down","x":20,"y":110},{"k":"touch","ph":"up","x":20,"y":110}])");
    EXPECT_EQ(taps, 1);
    // Ids of views that are gone or of another kind are dropped.
    apply(R"({"k":"text","id":)" + std::to_string(button->id()) + R"(,"s":"x"})");
    apply(R"({"k":"text","id":999999999,"s":"x"})");
    apply(R"({"k":"focus","id":)" + id + R"(,"on":false})");
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "jazz");
}

TEST(WebInput, SliderDragsAndPickedTimesReachTheirControls) {
    ui::test::Harness h;
    auto slider = std::make_shared<ui::Slider>(ui::Rect{10, 10, 200, 30});
    Calls events;
    slider->addTarget(ui::TouchDown, [&](ui::Control&) { events.push_back("down"); });
    slider->addTarget(ui::ValueChanged, [&](ui::Control& sender) {
        // std::to_string writes six decimals, so 0.2 becomes "0.200000" and its first four
        // characters "0.20". The cut also hides float rounding.
        events.push_back(std::to_string(static_cast<ui::Slider&>(sender).value()).substr(0, 4));
    });
    slider->addTarget(ui::TouchUpInside, [&](ui::Control&) { events.push_back("up"); });
    h.window()->addSubview(slider);
    auto picker = std::make_shared<ui::DatePicker>(ui::Rect{10, 50, 200, 30});
    int pickerChanges = 0;
    picker->addTarget(ui::ValueChanged, [&](ui::Control&) { ++pickerChanges; });
    h.window()->addSubview(picker);
    const auto apply = [&](const std::string& body) { applyBody(body, h.touches()); };
    const std::string sliderId = std::to_string(slider->id());
    const std::string pickerId = std::to_string(picker->id());

    // A whole drag in one body. The begin phase reports a touch down before its value, and the end
    // phase reports its value before the touch up, which gives five entries for three events.
    apply(R"([{"k":"value","id":)" + sliderId + R"(,"v":0.2,"ph":"begin"},{"k":"value","id":)" + sliderId +
          R"(,"v":0.5,"ph":"change"},{"k":"value","id":)" + sliderId + R"(,"v":0.75,"ph":"end"}])");
    EXPECT_EQ(events, (Calls{"down", "0.20", "0.50", "0.75", "up"}));
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    // Beyond the range: clamped. A time for a slider or a number for a picker: dropped.
    apply(R"({"k":"value","id":)" + sliderId + R"(,"v":7})");
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // A string is a valid value for the parser, so both of these bodies parse. The mismatch is
    // found when the value meets the control with that id.
    apply(R"({"k":"value","id":)" + sliderId + R"(,"v":"07:30"})");
    apply(R"({"k":"value","id":)" + pickerId + R"(,"v":0.5})");
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_EQ(pickerChanges, 0);

    apply(R"({"k":"value","id":)" + pickerId + R"(,"v":"07:30"})");
    EXPECT_EQ(picker->hour(), 7);
    EXPECT_EQ(picker->minute(), 30);
    EXPECT_EQ(pickerChanges, 1);
    zkxtest::ScopedConsoleCapture console;
    // This string gets through the parser as well, but the picker keeps its earlier time and
    // reports no change.
    apply(R"({"k":"value","id":)" + pickerId + R"(,"v":"7:30 pm"})");
    EXPECT_EQ(picker->timeText(), "07:30");
    EXPECT_EQ(pickerChanges, 1);

    // A disabled control takes no values.
    slider->setEnabled(false);
    apply(R"({"k":"value","id":)" + sliderId + R"(,"v":0.1,"ph":"change"})");
    // The slider still holds the 1.0 it was clamped to earlier, so a 0.1 let through would show.
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

TEST(WebInput, TheToolbarReachesTheApplicationThroughItsEntryPoints) {
    zkxtest::ScopedConsoleCapture console;
    ui::test::Harness h;
    // The URL opener's allow-list decides which links are handed over.
    platform::UrlOpener::ScopedSharedForTesting opener(std::make_shared<platform::UrlOpener>(
        std::vector<std::string>{"https", "orbelinradio"}, platform::UrlOpener::Mode::DryRun));
    const auto apply = [&](const std::string& body) { applyBody(body, h.touches()); };
    // No application yet: dropped.
    apply(
        R"([{"k":"app","ev":"terminate"},{"k":"open","url":"https://example.org/"},{"k":"remote","cmd":"next"}])");

    // Declared before the application and the delegate because both keep a reference to it.
    Calls calls;
    auto application = std::make_shared<RecordingApplication>(calls);
    ui::Application::start(application, std::make_shared<RecordingDelegate>(calls));
    // Titles differ from types, so the cases below can tell a lookup by type from one by title.
    application->setShortcutItems({{.type = "com.example.search", .title = "Search"},
                                   {.type = "com.example.recents", .title = "Recents"}});
    application->beginReceivingRemoteControlEvents();

    // Each body is paired with the calls it must cause; an empty list means dropped. The
    // upper-case link shows that the scheme is matched without regard to case and the link handed
    // over unchanged. The javascript body needs the delimiter j because it contains the characters
    // that would end a plain raw string.
    const std::pair<const char*, Calls> cases[] = {
        {R"({"k":"open","url":"https://example.org/radio/7"})", {"open https://example.org/radio/7"}},
        {R"({"k":"open","url":"ORBELINRADIO://play/7"})", {"open ORBELINRADIO://play/7"}},
        {R"({"k":"open","url":"http://example.org/"})", {}},
        {R"j({"k":"open","url":"javascript:alert(1)"})j", {}},
        {R"({"k":"open","url":"file:///etc/passwd"})", {}},
        {R"({"k":"open","url":"https://example.org/a b"})", {}},
        {R"({"k":"open","url":""})", {}},
        {R"({"k":"shortcut","type":"com.example.recents"})", {"shortcut Recents"}},
        {R"({"k":"shortcut","type":"com.example.nothing"})", {}},
        {R"({"k":"shortcut","type":"Recents"})", {}},
        {R"({"k":"remote","cmd":"toggle"})", {"remote 2/103"}},
        {R"({"k":"remote","cmd":"next"})", {"remote 2/104"}},
    };
    for (const auto& [body, expected] : cases) {
        // Without this, calls from the case before would count towards this one.
        calls.clear();
        apply(body);
        EXPECT_EQ(calls, expected) << body;
    }
    // A dropped link is logged by its scheme alone.
    const auto lines = console.lines();
    const auto logged = [&](const char* part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    // The javascript link's scheme must be in the log, while the path of the refused file link
    // must not.
    EXPECT_TRUE(logged("dropped a link with scheme javascript"));
    EXPECT_FALSE(logged("/etc/passwd"));

    apply(R"({"k":"app","ev":"background"})");
    EXPECT_EQ(application->state(), ui::ApplicationState::Background);
    apply(R"({"k":"app","ev":"foreground"})");
    EXPECT_EQ(application->state(), ui::ApplicationState::Active);

    // Emptied once here and compared at the end, so a call from any step in between fails the
    // test.
    calls.clear();
    application->endReceivingRemoteControlEvents();
    apply(R"({"k":"remote","cmd":"toggle"})");
    apply(R"({"k":"app","ev":"terminate"})");
    EXPECT_TRUE(application->isTerminated());
    // Both events caused calls while the application ran; after it has terminated they cause none.
    apply(R"([{"k":"open","url":"https://example.org/"},{"k":"shortcut","type":"com.example.search"}])");
    EXPECT_EQ(calls, Calls{});
}

TEST(WebInput, ScrollsReachScrollViewsAsAPersonsScroll) {
    // Refused in turn for no drag phase, no y, a y too large for a double, and an unknown drag
    // phase.
    for (const char* bad :
         {R"({"k":"scroll","id":3,"x":1,"y":2})", R"({"k":"scroll","id":3,"x":1,"drag":"none"})",
          R"({"k":"scroll","id":3,"x":1,"y":1e999,"drag":"none"})",
          R"({"k":"scroll","id":3,"x":1,"y":2,"drag":"fling"})"}) {
        std::string why;
        EXPECT_FALSE(web::parseInput(bad, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
    ui::test::Harness h;
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 100, 100});
    // Content 500 wide in a view 100 wide gives five pages across. The heights are equal, which
    // leaves no room to scroll vertically.
    scroll->setContentSize({500, 100});
    scroll->setPagingEnabled(true);
    h.window()->addSubview(scroll);
    const std::string id = std::to_string(scroll->id());
    const auto apply = [&](const std::string& body) { applyBody(body, h.touches()); };
    apply(R"([{"k":"scroll","id":)" + id + R"(,"x":40,"y":0,"drag":"begin"},{"k":"scroll","id":)" + id +
          R"(,"x":90,"y":0,"drag":"none"}])");
    EXPECT_TRUE(scroll->isDragging());
    // With the drag still going on, the offset stays at 90 and is not drawn to the page at 100,
    // although paging is on.
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{90, 0}));
    // Settled: on the nearest page, within the content.
    apply(R"({"k":"scroll","id":)" + id + R"(,"x":160,"y":-30,"drag":"end"})");
    EXPECT_FALSE(scroll->isDragging());
    // 160 is nearer to the page at 200 than to the one at 100, and the y of -30 is brought back to
    // 0, the one vertical offset the content allows.
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{200, 0}));
    // Other kinds of view take no scroll.
    auto plain = std::make_shared<ui::View>(ui::Rect{0, 200, 10, 10});
    h.window()->addSubview(plain);
    apply(R"({"k":"scroll","id":)" + std::to_string(plain->id()) + R"(,"x":5,"y":5,"drag":"none"})");
    // A scroll that got through would have moved this origin to (5, 5).
    EXPECT_EQ(plain->bounds().origin, (ui::Point{0, 0}));
}

}  // namespace
