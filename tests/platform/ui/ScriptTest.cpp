/*
 * Runs the text commands that drive the user interface and checks what they print, touch or
 * refuse. A test puts views with test ids in the harness window, gives a Script a line of commands
 * separated by semicolons, and compares the output stream with the views' state afterwards.
 * Commands that wait move the harness clock, and so run timers queued on the main queue; while
 * outside work such as a stream is in progress they follow real time instead. A command that
 * cannot be carried out throws ScriptError, whose text several tests compare word for word.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/network/ChosenNetworkState.h"
#include "platform/runloop/OutsideWork.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/runtime/Script.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/Gate.h"

namespace {

using ui::Rect;
using ui::Script;

TEST(UiScript, NumbersPrintWithoutTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},           {-0.0, "0"},           {345, "345"}, {27.5, "27.5"},
        {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333"}, {-1e-9, "0"}, {1e7, "10000000"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(Script::formatNumber(number), text);
}

TEST(UiScript, PrintsViewPropertiesAndRegisteredValues) {
    ui::test::Harness h;
    auto label = std::make_shared<ui::Label>(Rect{10, 20, 100, 21});
    label->setTestId("title");
    label->setText("Podcasts");
    label->setHidden(true);
    auto button = std::make_shared<ui::Button>(Rect{0, 100, 44, 44});
    button->setTestId("play");
    button->setImage(ui::Image::named("global_player_play"));
    button->setSelected(true);
    auto image = std::make_shared<ui::ImageView>(ui::Image::named("eq"));
    image->setTestId("eq");
    // The list's type is spelled out because its elements are pointers to different view classes.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{label, button, image}) {
        h.window()->addSubview(view);
    }
    // A pin by its name, as screens name their constraint outlets.
    label->pin(ui::Edge::Height, 21)->setIdentifier("title.height");
    Script script(h);
    int count = 0;
    // The function runs at every print, so two prints of play.count give 1 and then 2.
    script.registerValue("play.count", [&] { return std::to_string(++count); });

    std::ostringstream out;
    // Stray blanks and empty commands between semicolons are skipped. The centre of the frame
    // 10,20,100,21 is 10 + 50 = 60 and 20 + 10.5 = 30.5. The last command prints the constant of
    // the pin named above.
    script.run(
        " print title.frame ;print title.center; print title.text; print title.hidden;;"
        "print play.image; print play.state; print play.enabled; print eq.image; print play.count; print "
        "play.count; "
        "print title.height",
        out);
    EXPECT_EQ(out.str(),
              "10,20,100,21\n60,30.5\nPodcasts\ntrue\nglobal_player_play\nselected\ntrue\neq\n1\n2\n21\n");

    // The alert in front by its title.
    auto alert = std::make_shared<ui::AlertView>("Wake up", "It is time",
                                                 platform::WeakDelegate<ui::AlertViewDelegate>(), "Stop");
    alert->show();
    std::ostringstream alertOut;
    script.run("print alert.title; print alert.message.text", alertOut);
    EXPECT_EQ(alertOut.str(), "Wake up\nIt is time\n");

    // Covers unknown views, properties a view does not have, missing arguments and numbers that
    // are malformed or out of range. "tapAt 1;2" is cut at the semicolon, so tapAt gets a single
    // coordinate.
    const char* bad[] = {
        "print nosuch.frame", "print eq.text",    "print eq.enabled",   "print title", "tap",
        "tapAt 1;2",          "pan play 1,1 2,x", "resize play 10x1e6", "advance -1",  "advance nan",
        "print title.title"};
    for (const char* command : bad) {
        SCOPED_TRACE(command);
        // The same script serves all the bad commands: an error ends that run but leaves the
        // object usable.
        EXPECT_THROW(script.run(command, out), ui::ScriptError);
    }
}

TEST(UiScript, PrintsTheValuesOfInputControlsAndTheirChangesByTouch) {
    ui::test::Harness h;
    auto slider = std::make_shared<ui::Slider>(Rect{0, 100, 200, 30});
    slider->setTestId("volume");
    slider->setValue(0.5f);
    auto toggle = std::make_shared<ui::Switch>(ui::Point{0, 200});
    toggle->setTestId("wifiOnly");
    auto segments =
        std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"A", "B"}, Rect{0, 300, 200, 30});
    segments->setTestId("tabs");
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{slider, toggle, segments}) {
        h.window()->addSubview(view);
    }
    Script script(h);
    std::ostringstream out;
    // The slider is 200 wide and starts at 0.5, so dragging 50 to the right adds 50 / 200 = 0.25
    // and prints 0.75. The segmented control prints -1 while nothing is selected and 1 after its
    // second segment is tapped.
    script.run(
        "print volume.value; print wifiOnly.value; print tabs.value;"
        "pan volume 100,15 150,15; tap wifiOnly; tap tabs.segment.1;"
        "print volume.value; print wifiOnly.value; print tabs.value",
        out);
    EXPECT_EQ(out.str(), "0.5\noff\n-1\n0.75\non\n1\n");
    // A single segment can be tapped by its id but has no value to print.
    EXPECT_THROW(script.run("print tabs.segment.0.value", out), ui::ScriptError);
}

// A tap lands where a finger reaches the view: beside what covers part of it; on its superview, or on
// what lies under it, when the view takes no touches. A view covered whole is refused, naming the
// outermost named view of the cover, and nothing is tapped.
TEST(UiScript, ATapReachesTheViewPastWhatCoversPartOfItAndRefusesOneCoveredWhole) {
    ui::test::Harness h;
    std::vector<std::string> tapped;
    // Adds a button that records its id when tapped. The id is captured by copy because the action
    // runs long after this call has returned; tapped is captured by reference and must outlive the
    // buttons' use.
    auto button = [&](const std::string& id, Rect frame) {
        auto made = std::make_shared<ui::Button>(frame);
        made->setTestId(id);
        made->addTarget(ui::TouchUpInside, [&tapped, id](ui::Control&) { tapped.push_back(id); });
        h.window()->addSubview(made);
        return made;
    };
    button("hidden", {0, 100, 200, 40});
    button("halfHidden", {0, 200, 200, 40});
    button("behindAnother", {0, 300, 200, 40});
    auto captioned = button("captioned", {0, 400, 200, 40});
    auto caption = std::make_shared<ui::Label>(Rect{0, 0, 200, 40});
    caption->setTestId("caption");
    // Without interaction the label lets a touch through to the button it covers, so "tap caption"
    // is recorded as "captioned".
    caption->setUserInteractionEnabled(false);
    captioned->addSubview(caption);
    button("under", {0, 500, 200, 40});
    // Lies exactly over "under" and is added later, so it is in front. Being disabled it takes no
    // touches, and the tap goes to the button beneath.
    button("disabled", {0, 500, 200, 40})->setEnabled(false);
    // A screen over the first button whole, with named parts inside; an unnamed view over the left
    // half of the second, another over the third whole.
    auto screen = std::make_shared<ui::View>(Rect{0, 50, 375, 140});
    screen->setTestId("sheet");
    auto page = std::make_shared<ui::View>(Rect{0, 0, 375, 140});
    page->setTestId("sheet.page");
    screen->addSubview(page);
    h.window()->addSubview(screen);
    h.window()->addSubview(std::make_shared<ui::View>(Rect{0, 190, 100, 60}));
    h.window()->addSubview(std::make_shared<ui::View>(Rect{0, 290, 375, 60}));

    Script script(h);
    std::ostringstream out;
    script.run("tap halfHidden; tap caption; tap disabled", out);
    EXPECT_EQ(tapped, (std::vector<std::string>{"halfHidden", "captioned", "under"}));
    // Returns the error text of a refused command, or "ran" when nothing was thrown, so a tap that
    // wrongly succeeds shows up as a plain text mismatch.
    auto refusal = [&](const char* command) -> std::string {
        try {
            script.run(command, out);
        } catch (const ui::ScriptError& e) {
            return e.what();
        }
        return "ran";
    };
    EXPECT_EQ(refusal("tap hidden"), "tap hidden: the view 'hidden' is covered by 'sheet'");
    EXPECT_EQ(refusal("tap behindAnother"),
              "tap behindAnother: the view 'behindAnother' is covered by another view");
    // An alert's window in front covers every view behind it.
    auto alert = std::make_shared<ui::AlertView>("Wake up", "It is time",
                                                 platform::WeakDelegate<ui::AlertViewDelegate>(), "Stop");
    alert->show();
    // Gives the alert time to come up before the tap is tried.
    h.advance(1);
    EXPECT_EQ(refusal("tap captioned"), "tap captioned: the view 'captioned' is covered by 'alert.dim'");
    // Still the three taps from before: a refusal touches neither the view asked for nor the one
    // covering it.
    EXPECT_EQ(tapped.size(), 3u);
}

TEST(UiScript, TypesPressesReturnWaitsCallsActionsAndExits) {
    ui::test::Harness h;
    auto field = std::make_shared<ui::TextField>(Rect{10, 40, 200, 30});
    field->setTestId("search");
    std::string returned;
    // Keeps the field's text at the moment return is pressed, which shows that the key press
    // reaches the handler after the typing.
    field->shouldReturn = [&](ui::TextField& f) {
        returned = f.text();
        return true;
    };
    h.window()->addSubview(field);
    // A view that shows 2 s later.
    platform::Queue::main().after(platform::Clock::fromSeconds(2), [&] {
        auto late = std::make_shared<ui::Label>(Rect{0, 0, 10, 10});
        late->setTestId("late");
        h.window()->addSubview(late);
    });
    // The exit command ends the shared application, so one has to be started for isTerminated to
    // be checked below.
    ui::Application::start(std::make_shared<ui::Application>(), std::make_shared<ui::AppDelegate>());
    Script script(h);
    std::vector<std::string> calls;
    // Joins the arguments with a bar, which makes their boundaries visible in the result. The
    // returned text is what the call command prints.
    script.registerAction("echo", [&](const std::vector<std::string>& arguments) {
        std::string joined;
        for (const auto& argument : arguments) joined += (joined.empty() ? "" : "|") + argument;
        calls.push_back(joined);
        return joined;
    });
    std::ostringstream out;
    // The view shows after 2 s, so a limit of 1 s runs out. The second wait, which names no limit,
    // goes on from there and finds it.
    EXPECT_THROW(script.run("wait late 1", out), ui::ScriptError);
    // Blanks around the typed text are dropped, but the double blank inside it stays. Commands
    // after exit are skipped, so "never" reaches neither the output nor calls.
    script.run(
        "type search  rock  and roll ; key search return; wait late; call echo a b; exit; call echo never",
        out);
    EXPECT_EQ(field->text(), "rock  and roll");
    EXPECT_EQ(returned, "rock  and roll");
    EXPECT_EQ(out.str(), "a|b\n");
    EXPECT_EQ(calls, std::vector<std::string>{"a|b"});
    EXPECT_TRUE(script.exited());
    EXPECT_TRUE(ui::Application::shared()->isTerminated());
    for (const char* bad : {"key search escape", "call nothing", "type late text", "shortcut none"}) {
        // A new script for each command, because the first one has exited.
        Script fresh(h);
        EXPECT_THROW(fresh.run(bad, out), ui::ScriptError) << bad;
    }
}

TEST(UiScript, ClearsSetsPickersAndSlidersAndTurnsTheScreen) {
    ui::test::Harness h{ui::Device::phone(375, 667)};
    auto field = std::make_shared<ui::TextField>(Rect{10, 40, 200, 30});
    field->setTestId("name");
    field->setText("Rock");
    auto picker = std::make_shared<ui::DatePicker>(Rect{0, 100, 300, 200});
    // The id itself holds a dot, so in alarmTime.datePicker.value just the last part may be read
    // as the property.
    picker->setTestId("alarmTime.datePicker");
    int pickerChanges = 0;
    picker->addTarget(ui::ValueChanged, [&](ui::Control&) { ++pickerChanges; });
    auto slider = std::make_shared<ui::Slider>(Rect{0, 320, 200, 30});
    slider->setTestId("volume");
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{field, picker, slider})
        h.window()->addSubview(view);
    // Names the window so that the script can print its frame after each turn.
    h.window()->setTestId("window");
    Script script(h);
    std::ostringstream out;
    script.run(
        "clear name; set alarmTime.datePicker 07:30; print alarmTime.datePicker.value; set volume 0.25; "
        "print volume.value; rotate landscape; print window.frame; rotate portrait; print window.frame",
        out);
    EXPECT_EQ(field->text(), "");
    // Setting a picker through the script sends ValueChanged as a user's choice would, and once
    // for one command.
    EXPECT_EQ(pickerChanges, 1);
    // Turning the device swaps the sides of the window: 375 by 667 becomes 667 by 375 and back.
    EXPECT_EQ(out.str(), "07:30\n0.25\n0,0,667,375\n0,0,375,667\n");
    EXPECT_EQ(ui::Device::current().orientation, ui::InterfaceOrientation::Portrait);
    // Each fails for its own reason: an hour past 23, a value that is no number, a text field
    // given to set, an unknown orientation, and a slider given to clear.
    for (const char* bad : {"set alarmTime.datePicker 25:00", "set volume loud", "set name text",
                            "rotate sideways", "clear volume"}) {
        Script fresh(h);
        EXPECT_THROW(fresh.run(bad, out), ui::ScriptError) << bad;
    }
}

// The starting orientation follows from the sides of the device: 568 by 320 is wider than tall.
// Turning to portrait swaps them as for any other device.
TEST(UiScript, AScreenWiderThanTallStartsInLandscape) {
    ui::test::Harness h{ui::Device::phone(568, 320)};
    EXPECT_EQ(ui::Device::current().orientation, ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(h.window()->frame(), (Rect{0, 0, 568, 320}));
    h.rotate(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(h.window()->frame(), (Rect{0, 0, 320, 568}));
}

TEST(UiScript, AwaitsAndWatchesValuesOnTheRunsClock) {
    ui::test::Harness h;
    int count = 0;
    // Three timers on the main queue raise count at 1, 2 and 3 s. They hold a reference to it, so
    // it has to live until the last has run.
    for (int second = 1; second <= 3; ++second)
        platform::Queue::main().after(platform::Clock::fromSeconds(second), [&] { ++count; });
    Script script(h);
    script.registerValue("count", [&] { return std::to_string(count); });
    std::ostringstream out;
    // The watch starts first, so the history begins with 0. The await takes a limit, a name and
    // the expected value; it is met at 2 s, within its 2.5 s, and print sees 2. Advancing 5 s then
    // lets the last timer run, and changes lists every value seen.
    script.run("watch count; await 2.5 count 2; print count; advance 5; changes count", out);
    EXPECT_EQ(out.str(), "2\n0 > 1 > 2 > 3\n");
    try {
        // Written with try and catch instead of EXPECT_THROW so that the message can be compared.
        // It gives the last value and, with no outside work running, says that nothing is in
        // progress.
        script.run("await 1 count 4", out);
        ADD_FAILURE() << "awaited a value that never comes";
    } catch (const ui::ScriptError& error) {
        EXPECT_STREQ(error.what(),
                     "await 1 count 4: count was '3', not '4', after 1 s (nothing in progress)");
    }
    // A value has to be watched before its changes can be asked for.
    EXPECT_THROW(script.run("changes other", out), ui::ScriptError);
}

// While a stream plays the outside world moves on its own: a wait follows real time, and one that
// ends unmet names the stream.
TEST(UiScript, WaitsFollowRealTimeWhileAStreamPlays) {
    ui::test::Harness h;
    // Holds the stream's work open until the test has seen both waits. The work refers to this
    // object and to the harness, so it must be let go and drained before they are destroyed.
    zkxtest::Gate streamEnds;
    platform::Queue stream = platform::Queue::serial("com.test.stream");
    stream.async([&] {
        // Counts as work in progress for as long as it lives, which is until the lambda returns
        // after the gate opens.
        platform::OutsideWork playing(platform::OutsideWork::Kind::Stream, "http://127.0.0.1:1/live");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Views belong to the main queue, so the stream's thread hands the change over instead of
        // making it itself.
        platform::Queue::main().async([&] {
            auto title = std::make_shared<ui::Label>(Rect{0, 0, 10, 10});
            title->setTestId("title");
            h.window()->addSubview(title);
        });
        streamEnds.wait();
    });
    Script script(h);
    std::ostringstream out;
    const auto start = h.clock().now();
    script.run("wait title 30", out);
    // The title comes after a real pause of 200 ms. The bound is lower because the stream may have
    // begun its pause before start was read.
    EXPECT_GT(h.clock().now() - start, std::chrono::milliseconds(100));
    try {
        script.run("wait other 0.2", out);
        ADD_FAILURE() << "waited for a view that never shows";
    } catch (const ui::ScriptError& error) {
        // Compared up to "for", because the time that follows differs from run to run.
        EXPECT_THAT(error.what(), testing::HasSubstr("(in progress: the stream http://127.0.0.1:1/live on "
                                                     "com.test.stream for "));
    }
    // Lets the stream's lambda return; running the loop until idle then confirms that no work is
    // left.
    streamEnds.open();
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
}

TEST(UiScript, TheNetworkCommandChangesTheStatusARunChose) {
    ui::test::Harness h;
    Script script(h);
    std::ostringstream out;
    {
        // Installs a status of the chosen kind for this block. The network command changes that
        // object, and the checks read the change back through NetworkState::current().
        platform::ScopedNetworkStateForTesting machine(
            std::make_shared<platform::ChosenNetworkState>(platform::NetworkStatus::ReachableViaWiFi));
        script.run("network none", out);
        EXPECT_EQ(platform::NetworkState::current()->status(), platform::NetworkStatus::NotReachable);
        script.run("network cellular", out);
        EXPECT_EQ(platform::NetworkState::current()->status(), platform::NetworkStatus::ReachableViaWWAN);
        EXPECT_THROW(script.run("network ethernet", out), ui::ScriptError);
    }
    platform::ScopedNetworkStateForTesting fake(std::make_shared<zkxtest::FakeNetworkState>());
    // The current state is now of another kind, not one chosen for the run, so the command is
    // refused although "none" is a valid word.
    EXPECT_THROW(script.run("network none", out), ui::ScriptError);
}

}  // namespace
