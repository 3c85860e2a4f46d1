// The input controls: what a person's touches and typing do to them, what code does, what their
// nodes carry, and the keyboard's notifications.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/OutputVolume.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/VolumeView.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/input/Touch.h"
#include "platform/ui/resources/Appearance.h"
#include "platform/ui/test/Harness.h"

namespace {

using Events = std::vector<std::string>;

// Writes down the control events a control sends, by name.
void record(ui::Control& control, Events& events) {
    // Events missing from this table are not written down.
    const std::pair<unsigned, const char*> names[] = {
        {ui::TouchDown, "down"},        {ui::TouchUpInside, "upInside"}, {ui::TouchUpOutside, "upOutside"},
        {ui::TouchCancel, "cancel"},    {ui::ValueChanged, "value"},     {ui::EditingDidBegin, "begin"},
        {ui::EditingChanged, "edited"}, {ui::EditingDidEnd, "end"},
    };
    // The list is captured by reference and has to outlive any event the control sends. The name
    // is a pointer to a literal, so copying it is enough.
    for (const auto& [event, name] : names)
        control.addTarget(event, [&events, name = name](ui::Control&) { events.push_back(name); });
}

// The keyboard notifications posted while alive, as "willShow 216", "didHide"...
struct KeyboardLog {
    Events posts;
    // Declared after posts, so the tokens are destroyed before the list their observers write
    // into.
    std::vector<platform::NotificationCenter::Token> tokens;
    KeyboardLog() {
        const std::pair<const char*, const char*> names[] = {
            {platform::kKeyboardWillShowNotification, "willShow"},
            {platform::kKeyboardDidShowNotification, "didShow"},
            {platform::kKeyboardWillHideNotification, "willHide"},
            {platform::kKeyboardDidHideNotification, "didHide"},
        };
        // The observers capture this, so a log has to stay where it was made and not be copied or
        // moved.
        for (const auto& [notification, name] : names) {
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                notification, [this, name = std::string(name)](const platform::Notification& n) {
                    const auto& info = n.userInfo;
                    // Show notifications carry an object with the height, giving "willShow 216".
                    // Hide notifications are expected without one, so the bare name is kept.
                    posts.push_back(
                        info.is_object()
                            ? name + " " +
                                  std::to_string(info[platform::kKeyboardHeightUserInfoKey].get<int>())
                            : name);
                }));
        }
    }
};

TEST(Keyboard, ShowsForTextInputAtAFixedHeightAndHidesWhenNothingTakesText) {
    // The whole scenario runs once per device, with a new harness and log each time.
    for (const auto& [device, height] :
         {std::pair{ui::Device::phone(), "216"}, {ui::Device::tablet(), "264"}}) {
        ui::test::Harness h{device};
        KeyboardLog log;
        auto first = std::make_shared<ui::TextField>(ui::Rect{0, 0, 100, 30});
        auto second = std::make_shared<ui::TextField>(ui::Rect{0, 40, 100, 30});
        Events firstEvents;
        record(*first, firstEvents);
        h.window()->addSubview(first);
        h.window()->addSubview(second);

        ASSERT_TRUE(first->becomeFirstResponder());
        EXPECT_TRUE(ui::Keyboard::isShown());
        // From one field to the next the keyboard stays up.
        ASSERT_TRUE(second->becomeFirstResponder());
        // The first field gets its "end" because the second took over, without being told to
        // resign.
        EXPECT_EQ(firstEvents, (Events{"begin", "end"}));
        second->resignFirstResponder();
        EXPECT_FALSE(ui::Keyboard::isShown());
        // One show pair for two fields: moving the focus posts nothing.
        EXPECT_EQ(log.posts, (Events{std::string("willShow ") + height, std::string("didShow ") + height,
                                     "willHide", "didHide"}));

        // A first responder that goes away takes the keyboard with it.
        log.posts.clear();
        first->becomeFirstResponder();
        first->removeFromSuperview();
        // Removal drops the window's reference and this drops the test's, so the keyboard has to
        // cope with its field being gone.
        first.reset();
        EXPECT_FALSE(ui::Keyboard::isShown());
        EXPECT_EQ(log.posts.back(), "didHide");
    }
}

TEST(Keyboard, FollowsTheHeightThePageReportsAndNoneMeansNoKeyboard) {
    ui::test::Harness h;
    KeyboardLog log;
    auto field = std::make_shared<ui::TextField>(ui::Rect{0, 0, 100, 30});
    h.window()->addSubview(field);

    // A desktop page: no on-screen keyboard, whatever has the focus.
    ui::Keyboard::setReportedHeight(0);
    // The field still becomes first responder, just without a keyboard or any notification.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(ui::Keyboard::isShown());
    EXPECT_EQ(log.posts, Events{});

    // A touch device's keyboard rises, changes its height and goes while the field keeps the focus.
    ui::Keyboard::setReportedHeight(291);
    // A change of height posts another show pair with the new height and no hide in between.
    ui::Keyboard::setReportedHeight(250);
    ui::Keyboard::setReportedHeight(0);
    EXPECT_EQ(log.posts,
              (Events{"willShow 291", "didShow 291", "willShow 250", "didShow 250", "willHide", "didHide"}));

    // Without a page the idiom's keyboard comes back.
    log.posts.clear();
    // No value is not the same as 0: it means nobody reports a height, so the phone's own 216 is
    // used. The field still has the focus, so the keyboard shows right away.
    ui::Keyboard::setReportedHeight(std::nullopt);
    EXPECT_EQ(log.posts, (Events{"willShow 216", "didShow 216"}));
    field->resignFirstResponder();
    EXPECT_FALSE(ui::Keyboard::isShown());
}

TEST(Switch, ATapFlipsItAndCodeSendsNothing) {
    ui::test::Harness h;
    auto toggle = std::make_shared<ui::Switch>(ui::Point{10, 10});
    toggle->setTestId("demo.switch");
    Events events;
    record(*toggle, events);
    h.window()->addSubview(toggle);
    // The switch is given just an origin and brings its own size.
    EXPECT_EQ(toggle->frame().size, ui::Switch::kSize);

    h.tap("demo.switch");
    EXPECT_TRUE(toggle->isOn());
    // The value changes on release, so "value" follows "upInside".
    EXPECT_EQ(events, (Events{"down", "upInside", "value"}));
    EXPECT_EQ(h.json("demo.switch")["st"]["on"], true);
    // A drag that ends outside flips nothing.
    events.clear();
    // The points are relative to the switch, and the last two lie below it.
    h.pan("demo.switch", {{10, 10}, {10, 80}, {10, 90}});
    EXPECT_TRUE(toggle->isOn());
    // Only "value" is counted, since a drag may send touch events of its own.
    EXPECT_EQ(std::count(events.begin(), events.end(), "value"), 0);

    events.clear();
    // The state changes at once even when the move is animated.
    toggle->setOn(false, ui::Switch::Animated::Yes);
    EXPECT_FALSE(toggle->isOn());
    toggle->setEnabled(false);
    // A disabled switch sends nothing at all, not even "down".
    h.tap("demo.switch");
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(events.empty());
}

// Overrides the touch handlers, as a screen's subclass does.
class TracingSegments : public ui::SegmentedControl {
public:
    using SegmentedControl::SegmentedControl;
    // Kept apart from the control events, to show that the overrides themselves ran.
    Events touches;
    void touchesBegan(const ui::Touch& touch) override {
        touches.push_back("began");
        // Without this call the base control would not see the touch, and the tap would neither
        // select nor send events.
        SegmentedControl::touchesBegan(touch);
    }
    void touchesEnded(const ui::Touch& touch) override {
        touches.push_back("ended");
        SegmentedControl::touchesEnded(touch);
    }
};

TEST(SegmentedControl, ATapSelectsTheSegmentUnderTheFingerAndSubclassesSeeTheirOwnOverrides) {
    ui::test::Harness h;
    auto control = std::make_shared<TracingSegments>(std::vector<std::string>{"Top", "New", "Near"},
                                                     ui::Rect{10, 10, 300, 30});
    control->setTestId("demo.segments");
    Events events;
    record(*control, events);
    h.window()->addSubview(control);
    h.settle();
    // -1 means no segment is selected, which is how a control starts.
    EXPECT_EQ(control->selectedSegmentIndex(), -1);
    ASSERT_EQ(control->subviews().size(), 3u);
    // Three segments share 300 points, so the third starts at 200, in the control's own
    // coordinates.
    EXPECT_EQ(control->segment(2)->frame(), (ui::Rect{200, 0, 100, 30}));

    // Each tap lands on a segment view, a subview, and reaches the subclass's handlers.
    h.tap("demo.segments.segment.1");
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(control->touches, (Events{"began", "ended"}));
    EXPECT_EQ(events, (Events{"down", "upInside", "value"}));
    // The selected segment again: no change to report.
    h.tap("demo.segments.segment.1");
    // The list was not cleared, so the one "value" is from the first tap.
    EXPECT_EQ(std::count(events.begin(), events.end(), "value"), 1);
    h.tap("demo.segments.segment.2");
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    // The selected segment is filled with the tint color, and the one left behind goes back to
    // clear.
    EXPECT_EQ(control->segment(2)->backgroundColor(), control->tintColor());
    EXPECT_EQ(control->segment(1)->backgroundColor(), ui::Color::clear());

    const nlohmann::json node = h.json("demo.segments");
    EXPECT_EQ(node["st"]["seg"], nlohmann::json({"Top", "New", "Near"}));
    EXPECT_EQ(node["st"]["idx"], 2);

    // From code: nothing is sent; the selection follows an insert before it; out of range is none.
    events.clear();
    control->insertSegment("All", 0);
    // "Near" was at index 2 and is now at 3, so the same segment stays selected.
    EXPECT_EQ(control->selectedSegmentIndex(), 3);
    EXPECT_EQ(control->titleForSegment(0), "All");
    // There are four segments now, so 7 is out of range.
    control->setSelectedSegmentIndex(7);
    EXPECT_EQ(control->selectedSegmentIndex(), -1);
    control->removeAllSegments();
    EXPECT_EQ(control->numberOfSegments(), 0);
    EXPECT_TRUE(control->subviews().empty());
    // Covers the insert, the selection and the removal since the list was cleared.
    EXPECT_TRUE(events.empty());
}

TEST(Slider, ADragFollowsTheFingerBetweenBeginAndEnd) {
    ui::test::Harness h;
    // The default is in force only while the slider is constructed and reset right after. The
    // slider keeps it: its node still shows the tint below, 232, 84, 60 written as E8, 54, 3C with
    // full alpha.
    ui::Appearance::setColor("Slider.minimumTrackTintColor", ui::Color::rgb255(232, 84, 60));
    auto slider = std::make_shared<ui::Slider>(ui::Rect{0, 100, 200, 30});
    ui::Appearance::resetForTesting();
    slider->setTestId("demo.slider");
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    Events events;
    record(*slider, events);
    h.window()->addSubview(slider);
    // Raising the minimum to 10 took the value along with it.
    EXPECT_FLOAT_EQ(slider->value(), 10);

    // The last point is at 400 on a slider 200 wide, so the value stops at the maximum of 20 and
    // the finger lifts outside.
    h.pan("demo.slider", {{50, 15}, {100, 15}, {150, 15}, {400, 15}});
    EXPECT_FLOAT_EQ(slider->value(), 20);
    EXPECT_EQ(events.front(), "down");
    EXPECT_EQ(events.back(), "upOutside");

    // From code: clamped, nothing sent; the range moves the value into it.
    events.clear();
    // One value inside the range, one below and one above it.
    const std::pair<float, float> clamped[] = {{15.5f, 15.5f}, {-3, 10}, {99, 20}};
    for (const auto& [given, kept] : clamped) {
        slider->setValue(given);
        EXPECT_FLOAT_EQ(slider->value(), kept) << given;
    }
    // The last case left the value at 20, so a maximum of 12 pulls it down.
    slider->setMaximumValue(12);
    EXPECT_FLOAT_EQ(slider->value(), 12);
    EXPECT_TRUE(events.empty());

    slider->setThumbImage(ui::Image::named("volume_thumb"));
    const nlohmann::json node = h.json("demo.slider");
    EXPECT_EQ(node["st"]["val"], 12);
    EXPECT_EQ(node["st"]["min"], 10);
    EXPECT_EQ(node["st"]["max"], 12);
    EXPECT_EQ(node["minTint"], "#E8543CFF");
    EXPECT_EQ(node["thumb"]["name"], "volume_thumb");
    // The image was set without naming a state, and the highlighted state falls back to it.
    EXPECT_EQ(slider->thumbImage(ui::Highlighted).name(), "volume_thumb");
}

TEST(VolumeView, TheSliderSetsTheBoundVolumeAndFollowsItsChanges) {
    ui::test::Harness h;
    float playerVolume = 0.7f;
    Events writes;
    // The first function reads the volume and the second writes it. Both refer to locals of this
    // test.
    ui::OutputVolume::bind({[&] { return playerVolume; },
                            [&](float volume) {
                                playerVolume = volume;
                                // Four characters are enough to compare: 0.3 becomes "0.300000"
                                // and is cut to "0.30".
                                writes.push_back(std::to_string(volume).substr(0, 4));
                            }});
    auto view = std::make_shared<ui::VolumeView>(ui::Rect{0, 200, 300, 40});
    view->setTestId("demo.volume");
    h.window()->addSubview(view);
    h.settle();
    EXPECT_FALSE(view->showsRouteButton());
    // With no route button the slider has the full width.
    EXPECT_EQ(view->slider().frame(), (ui::Rect{0, 0, 300, 40}));
    // The slider starts from the bound volume, not from a default.
    EXPECT_FLOAT_EQ(view->slider().value(), 0.7f);

    view->slider().slideFromUser(ui::Slider::Slide::Begin, 0.3f);
    view->slider().slideFromUser(ui::Slider::Slide::Change, 0.25f);
    // Ends on the value already written, so three slides make two writes.
    view->slider().slideFromUser(ui::Slider::Slide::End, 0.25f);
    EXPECT_EQ(writes, (Events{"0.30", "0.25"}));
    EXPECT_FLOAT_EQ(playerVolume, 0.25f);

    // The player's volume changed elsewhere: the slider follows.
    playerVolume = 0.9f;
    // The variable was changed behind the slider's back, and this call is what makes it read the
    // volume again.
    ui::OutputVolume::volumeDidChange();
    EXPECT_FLOAT_EQ(view->slider().value(), 0.9f);

    // Unbound, the volume is a value of its own, clamped.
    ui::OutputVolume::bind({});
    // The bound functions are gone by now, so this leaves playerVolume alone. 3 is clamped to 1,
    // and the slider follows without a volumeDidChange from the test.
    ui::OutputVolume::setVolume(3);
    EXPECT_FLOAT_EQ(ui::OutputVolume::volume(), 1);
    EXPECT_FLOAT_EQ(view->slider().value(), 1);
}

TEST(DatePicker, TakesAPickedTimeAndKeepsTheDay) {
    ui::test::Harness h;
    auto picker = std::make_shared<ui::DatePicker>(ui::Rect{0, 0, 200, 40});
    picker->setTestId("demo.picker");
    Events events;
    record(*picker, events);
    h.window()->addSubview(picker);
    // Set from code, which sends no event: the list checked below holds just the picked times.
    ASSERT_TRUE(picker->setTime(6, 0));
    // The calendar day in local time, so it can be compared before and after each pick.
    const auto day = [&] {
        const std::time_t seconds = std::chrono::system_clock::to_time_t(picker->date());
        std::tm parts{};
        localtime_r(&seconds, &parts);
        return std::tuple{parts.tm_year, parts.tm_mon, parts.tm_mday};
    };
    const auto firstDay = day();

    struct Case {
        const char* text;
        bool taken;
        const char* shown;
    };
    // The order matters: a refused text leaves the time as it was, so every row after the third
    // still shows "00:00". Seconds may be given and must be valid, but are not shown, so
    // "23:59:59" reads "23:59".
    const Case cases[] = {
        {"07:30", true, "07:30"},  {"23:59:59", true, "23:59"},  {"00:00", true, "00:00"},
        {"7:30", false, "00:00"},  {"24:00", false, "00:00"},    {"12:60", false, "00:00"},
        {"-1:30", false, "00:00"}, {"07-30", false, "00:00"},    {"07:30pm", false, "00:00"},
        {"", false, "00:00"},      {"07:30:61", false, "00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picker->setTimeFromUser(c.text), c.taken) << c.text;
        EXPECT_EQ(picker->timeText(), c.shown) << c.text;
        EXPECT_EQ(day(), firstDay) << c.text;
    }
    // Three texts were taken and eight refused, and a refused one sends nothing.
    EXPECT_EQ(events, (Events{"value", "value", "value"}));
    picker->setTimeFromUser("07:30");
    EXPECT_EQ(picker->hour(), 7);
    EXPECT_EQ(picker->minute(), 30);
    EXPECT_EQ(h.json("demo.picker")["st"]["time"], "07:30");
    // Hours run from 0 to 23, so 24 is refused from code as well.
    EXPECT_FALSE(picker->setTime(24, 0));
}

TEST(ActivityIndicatorAndPageControl, ShowTheirStateAndPageControlTapsStepOnePage) {
    ui::test::Harness h;
    auto ring = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::WhiteLarge);
    // The style decides the size.
    EXPECT_EQ(ring->frame().size, (ui::Size{37, 37}));
    // Hidden until it is started, because a ring that stands still is hidden by default.
    EXPECT_TRUE(ring->isHidden());
    ring->startAnimating();
    EXPECT_FALSE(ring->isHidden());
    // The ring is not in the window, so its node is built directly instead of being looked up by
    // test id.
    EXPECT_EQ(ui::nodeJson(*ring)["st"]["spin"], true);
    ring->stopAnimating();
    EXPECT_TRUE(ring->isHidden());
    // Takes effect at once on a ring that is already stopped.
    ring->setHidesWhenStopped(false);
    EXPECT_FALSE(ring->isHidden());

    auto pages = std::make_shared<ui::PageControl>(ui::Rect{0, 300, 200, 37});
    pages->setTestId("demo.pages");
    Events events;
    record(*pages, events);
    h.window()->addSubview(pages);
    pages->setNumberOfPages(3);
    // The control is 200 wide: x 150 is in the right half and steps forward, x 20 is in the left
    // half and steps back. The third tap is already on the last page and stays at 2.
    const std::pair<ui::Point, int> taps[] = {{{150, 18}, 1}, {{150, 18}, 2}, {{150, 18}, 2}, {{20, 18}, 1}};
    for (const auto& [point, page] : taps) {
        // The tap goes to a window point, so the control's top of 300 is added.
        h.tapAt({point.x, 300 + point.y});
        EXPECT_EQ(pages->currentPage(), page);
    }
    // Four taps but three changes: the tap on the last page reports none.
    EXPECT_EQ(std::count(events.begin(), events.end(), "value"), 3);
    pages->setCurrentPage(9);
    // Clamped to the last of three pages.
    EXPECT_EQ(pages->currentPage(), 2);
    pages->setNumberOfPages(2);
    // Page 2 no longer exists with two pages, so the current page moves back to 1.
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(h.json("demo.pages")["st"]["pages"], 2);
    pages->setHidesForSinglePage(true);
    pages->setNumberOfPages(1);
    EXPECT_TRUE(pages->isHidden());
}

TEST(SearchBar, CallsItsDelegateSlotsForEditsSearchCancelAndEditing) {
    ui::test::Harness h;
    auto bar = std::make_shared<ui::SearchBar>(ui::Rect{0, 20, 375, 44});
    bar->setTestId("demo.search");
    bar->setShowsCancelButton(true);
    Events calls;
    bar->textDidChange = [&](ui::SearchBar&, const std::string& text) { calls.push_back("text " + text); };
    bar->searchButtonClicked = [&](ui::SearchBar& b) { calls.push_back("search " + b.text()); };
    bar->cancelButtonClicked = [&](ui::SearchBar&) { calls.push_back("cancel"); };
    bar->didBeginEditing = [&](ui::SearchBar&) { calls.push_back("begin"); };
    bar->didEndEditing = [&](ui::SearchBar&) { calls.push_back("end"); };
    h.window()->addSubview(bar);
    h.settle();
    // The field's test id is derived from the bar's.
    EXPECT_EQ(bar->searchField().testId(), "demo.search.field");
    EXPECT_EQ(bar->searchField().returnKeyType(), ui::ReturnKeyType::Search);

    // The bar hands the focus to its field, which shows the keyboard and calls didBeginEditing.
    ASSERT_TRUE(bar->becomeFirstResponder());
    EXPECT_TRUE(ui::Keyboard::isShown());
    bar->searchField().replaceTextFromUser("jazz");
    bar->setText("rock");  // from code: no call
    // Calls the search slot with the bar's current text, "rock", so the text set from code did
    // arrive.
    bar->searchField().pressReturn();
    // Calls the cancel slot and nothing more. Editing goes on until the bar resigns below, so
    // "end" comes last.
    h.tap("demo.search.cancel");
    bar->resignFirstResponder();
    EXPECT_EQ(calls, (Events{"begin", "text jazz", "search rock", "cancel", "end"}));
    EXPECT_FALSE(ui::Keyboard::isShown());

    // Without the cancel button the field takes its room; without slots nothing is called.
    bar->setShowsCancelButton(false);
    // An empty slot is skipped, so the typing below adds no call.
    bar->textDidChange = nullptr;
    h.settle();
    // The field reaches to 8 points from the bar's right edge.
    EXPECT_EQ(bar->searchField().frame().maxX(), 375 - 8);
    bar->searchField().replaceTextFromUser("pop");
    EXPECT_EQ(calls.size(), 5u);
}

}  // namespace
