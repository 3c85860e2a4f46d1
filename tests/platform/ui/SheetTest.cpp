/*
 * Puts up form sheets, alerts and activity sheets, works them by taps, posted notifications and
 * direct calls, and checks frames, window order and what handlers and delegates were told. A
 * Harness supplies the window, finds views by test id and moves time forward, so an animated
 * dismissal reports back only after advance has covered its duration. Expected frames follow from
 * a 375 by 667 point screen. AlertLog turns delegate calls into strings, so one comparison covers
 * their order and arguments. Handlers capture local counters by reference, which must therefore
 * outlive the last dismissal.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Pasteboard.h"
#include "platform/ui/controllers/ActivitySheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/ui/views/Window.h"

namespace {

using ui::Rect;

// Takes one sheet through two rounds: an animated one ended by a tap on the dim, then an
// unanimated one ended from code. The same sheet object is presented again, so dismissal has to
// leave it reusable, and the counter runs on from 1 to 2 across the rounds.
TEST(UiFormSheet, PlacedCentredDismissedOnceAndFoundByItsContent) {
    ui::test::Harness h;
    auto content = std::make_shared<ui::ViewController>();
    auto child = std::make_shared<ui::ViewController>();
    // The child sits one level below the sheet's content, so the later containing() checks show
    // that the lookup climbs through parent controllers and does not stop at the controller it is
    // given.
    content->addChild(child);
    auto sheet = std::make_shared<ui::FormSheet>(content, ui::Size{320, 500});
    sheet->shouldDismissOnBackgroundViewTap = true;
    sheet->shouldCenterVertically = true;
    sheet->transitionStyle = ui::FormSheet::TransitionStyle::SlideFromBottom;
    int dismissed = 0;
    sheet->didDismissHandler = [&](ui::FormSheet&) { ++dismissed; };
    auto presenter = std::make_shared<ui::ViewController>();
    h.window()->setRootViewController(presenter);

    sheet->present(presenter.get(), true);
    // Centred on the screen: x is (375 - 320) / 2 = 27.5 and y is (667 - 500) / 2 = 83.5. The
    // frame already holds its end value although the presentation is animated; the start value
    // travels separately in the "anim" entry, where y 667 is just below the bottom edge.
    EXPECT_EQ(h.view("sheet")->frame(), (Rect{27.5, 83.5, 320, 500}));
    // Added and animated in one step: the page shows it sliding up over the dim fading in.
    EXPECT_EQ(ui::nodeJson(*h.view("sheet"))["anim"]["from"],
              nlohmann::json::parse(R"({"f":[27.5,667,320,500]})"));
    EXPECT_EQ(ui::nodeJson(*h.view("sheet.dim"))["anim"]["from"], nlohmann::json::parse(R"({"a":0})"));
    EXPECT_EQ(content->view()->frame(), (Rect{0, 0, 320, 500}));
    // The sheet lives in a window of its own, which takes key status from the main window for as
    // long as it is up. The presenter stays Appeared throughout, because a sheet does not cover it
    // the way a full-screen controller would.
    EXPECT_TRUE(h.view("sheet")->window()->isKeyWindow());
    // Still Appearing, since no time has been advanced yet and the slide is under way.
    EXPECT_EQ(content->appearance(), ui::ViewController::Appearance::Appearing);
    EXPECT_EQ(presenter->appearance(), ui::ViewController::Appearance::Appeared);
    EXPECT_EQ(ui::FormSheet::containing(*child), sheet);
    EXPECT_EQ(sheet->presentingViewController(), presenter);

    // The second tap lands while the sheet slides out: one dismissal.
    h.tap("sheet.dim");
    h.tap("sheet.dim");
    EXPECT_EQ(dismissed, 0);
    // The handler waits for the end of the slide: the count is 0 straight after the taps and 1
    // once the full duration has passed. At that point the views are gone too, so looking up
    // "sheet" throws.
    h.advance(ui::FormSheet::kAnimationDuration);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(content->appearance(), ui::ViewController::Appearance::Disappeared);
    EXPECT_EQ(ui::FormSheet::containing(*child), nullptr);
    EXPECT_TRUE(h.window()->isKeyWindow());
    EXPECT_THROW(h.view("sheet"), std::out_of_range);

    // Without background dismissal a tap on the dim does nothing.
    sheet->shouldDismissOnBackgroundViewTap = false;
    // A null presenter is allowed, and without animation the sheet is up at once, so the tap needs
    // no time to pass before it.
    sheet->present(nullptr, false);
    h.tap("sheet.dim");
    h.advance(1);
    EXPECT_TRUE(sheet->isPresented());
    bool completed = false;
    // An unanimated dismissal runs its completion before dismiss returns, which is why the flag
    // can be read on the next line without advancing the clock. The dismiss handler runs for
    // dismissals from code as well, hence the count of 2.
    sheet->dismiss(false, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(dismissed, 2);
}

// Posts the keyboard notifications that a form sheet listens for while presented, and checks that
// it moves according to its setting and returns to its resting place when the keyboard goes.
TEST(UiFormSheet, MovesOutOfTheKeyboardsWay) {
    ui::test::Harness h;
    auto& centre = platform::NotificationCenter::defaultCenter();
    struct Case {
        ui::FormSheet::KeyboardMovement movement;
        double y;
    };
    // 375 x 667 screen, 300 points of keyboard, a 200-point sheet 66 points from the top.
    const Case cases[] = {{ui::FormSheet::KeyboardMovement::DoNothing, 66},
                          {ui::FormSheet::KeyboardMovement::CenterVertically, 83.5},
                          {ui::FormSheet::KeyboardMovement::MoveToTop, 20},
                          {ui::FormSheet::KeyboardMovement::AboveKeyboard, 167}};
    for (const auto& c : cases) {
        auto sheet =
            std::make_shared<ui::FormSheet>(std::make_shared<ui::ViewController>(), ui::Size{300, 200});
        sheet->movementWhenKeyboardAppears = c.movement;
        sheet->present(nullptr, false);
        centre.post(platform::kKeyboardWillShowNotification, {{platform::kKeyboardHeightUserInfoKey, 300}});
        EXPECT_EQ(sheet->frame().minY(), c.y);
        centre.post(platform::kKeyboardWillHideNotification);
        EXPECT_EQ(sheet->frame().minY(), 66);
        // Dismissed before the next round, so that the following notification meets one presented
        // sheet with one setting.
        sheet->dismiss(false);
    }
}

// Records alert callbacks in the order they arrive. The click entry carries the title and the
// dismissal entry the tag, so entries from stacked alerts can be told apart.
class AlertLog : public ui::AlertViewDelegate {
public:
    // Optional delegate methods are announced by selector name. A callback added to this class
    // also needs its selector here, or it counts as not implemented.
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "alertView:clickedButtonAtIndex:" ||
               selector == "alertView:didDismissWithButtonIndex:";
    }
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override {
        calls.push_back("clicked " + std::to_string(index) + " " + alert.title());
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override {
        calls.push_back("didDismiss " + std::to_string(index) + " tag " + std::to_string(alert.tag()));
    }
    std::vector<std::string> calls;
};

TEST(UiAlertView, ButtonsByIndexClickThenDismissAndStackedAlertsComeBack) {
    ui::test::Harness h;
    auto delegate = std::make_shared<AlertLog>();
    auto alarm = std::make_shared<ui::AlertView>("Alarm", "Wake up", delegate, "Stop",
                                                 std::vector<std::string>{"Remind me", "Close"});
    alarm->setTag(183);
    // Indexes run on from the constructor: the cancel button "Stop" is 0, "Remind me" 1 and
    // "Close" 2, so the added button gets 3. The index says nothing about position, as the stacked
    // layout puts index 0 at the bottom.
    EXPECT_EQ(alarm->addButton("Later"), 3);
    EXPECT_EQ(alarm->cancelButtonIndex(), 0);
    alarm->show();
    EXPECT_EQ(h.alert().view().numberOfButtons(), 4);
    // Stacked with the cancel button last.
    EXPECT_LT(h.view("alert.button.3")->frame().minY(), h.view("alert.button.0")->frame().minY());
    EXPECT_EQ(h.view("alert.title")->window()->level(), ui::Window::Level::Alert);

    // Without a cancel title no index is set aside: cancelButtonIndex is -1 and "Ok" becomes
    // button 0. The harness addresses the topmost alert, so this one hides "Alarm" until it is
    // dismissed.
    auto second = std::make_shared<ui::AlertView>("Error", "Try again", delegate, std::nullopt,
                                                  std::vector<std::string>{"Ok"});
    second->show();
    EXPECT_EQ(h.alert().view().title(), "Error");
    EXPECT_EQ(second->cancelButtonIndex(), -1);
    h.alert().tap(0);
    EXPECT_EQ(h.alert().view().title(), "Alarm");
    h.alert().tap(1);
    EXPECT_THROW(h.alert(), std::out_of_range);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 0 Error", "didDismiss 0 tag 0",
                                                         "clicked 1 Alarm", "didDismiss 1 tag 183"}));

    // Two buttons side by side, cancel first; a dismissal in code clicks nothing; a delegate that
    // is gone hears nothing.
    auto pair = std::make_shared<ui::AlertView>("Two", "", delegate, "No", std::vector<std::string>{"Yes"});
    pair->show();
    EXPECT_LT(h.view("alert.button.0")->frame().minX(), h.view("alert.button.1")->frame().minX());
    EXPECT_EQ(h.view("alert.button.0")->frame().minY(), h.view("alert.button.1")->frame().minY());
    EXPECT_THROW(h.alert().tap(2), std::out_of_range);
    delegate->calls.clear();
    // The index is handed to the delegate as given, even though 20 matches no button. A tap
    // through the harness is stricter and throws for index 2 of two buttons.
    pair->dismissWithClickedButtonIndex(20, true);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didDismiss 20 tag 0"}));
    pair->show();
    // Drops the test's own reference while the alert is up. The tap must still close the alert
    // with nobody left to tell.
    delegate.reset();
    h.alert().tap(1);
    EXPECT_FALSE(pair->isVisible());
}

// An alert comes in as on the platform: it and the dim behind it fade in, the alert from a little
// larger; the page plays this from the values the animation carries.
TEST(UiAlertView, FadesInFromALittleLargerOverItsDim) {
    ui::test::Harness h;
    auto first = std::make_shared<ui::AlertView>("Alarm", "Wake up",
                                                 platform::WeakDelegate<ui::AlertViewDelegate>{}, "Stop");
    first->show();
    // The final values at once.
    EXPECT_EQ(first->alpha(), 1);
    EXPECT_EQ(first->layer().transform(), ui::LayerTransform{});
    const auto alert = ui::nodeJson(*first);
    ASSERT_TRUE(alert.contains("anim"));
    EXPECT_EQ(alert["anim"]["d"], ui::AlertView::kShowDuration);
    EXPECT_EQ(alert["anim"]["from"],
              nlohmann::json::parse(R"({"a":0,"tf":{"s":1.2,"ry":0,"rz":0,"m34":0}})"));
    EXPECT_EQ(ui::nodeJson(*h.view("alert.dim"))["anim"]["from"], nlohmann::json::parse(R"({"a":0})"));
    h.advance(ui::AlertView::kShowDuration);
    EXPECT_FALSE(ui::nodeJson(*first).contains("anim"));

    // Over an alert already up, the dim stays as it is.
    auto second = std::make_shared<ui::AlertView>("Error", "Try again",
                                                  platform::WeakDelegate<ui::AlertViewDelegate>{}, "Ok");
    second->show();
    EXPECT_TRUE(ui::nodeJson(*second)["anim"].contains("from"));
    // The dim was already visible for the first alert, so fading it in again would make the
    // background flicker.
    EXPECT_FALSE(ui::nodeJson(*h.view("alert.dim")).contains("anim"));
}

// Runs each way of closing the sheet in a fresh application, pasteboard and window, since a copied
// text or an opened link from one case would spoil the next.
TEST(UiActivitySheet, ShowsTheItemsAndCompletesOnceWithTheActivityChosen) {
    const std::string link = "https://orbelin.invalid/get";
    struct Case {
        const char* button;  // none: "Done"
        std::optional<std::string> activity;
        bool completed;
        const char* copied;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"activity.done", std::nullopt, false, "", {}},
        {"activity.copy",
         ui::kActivityTypeCopyMessage,
         true,
         "Listening to Jazz FM\nhttps://orbelin.invalid/get",
         {}},
        {"activity.openLink", ui::kActivityTypeOpenLink, true, "", {link}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ui::test::Harness h;
        ui::Pasteboard::ScopedGeneralForTesting pasteboard;
        std::vector<std::string> opened;
        auto application = std::make_shared<ui::Application>();
        ui::Application::start(application, std::make_shared<ui::AppDelegate>());
        // Collects the links in place of opening them. Returning true reports that the link was
        // handled.
        application->setURLOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        auto presenter = std::make_shared<ui::ViewController>();
        h.window()->setRootViewController(presenter);
        auto sheet = std::make_shared<ui::ActivitySheet>(std::vector<ui::ActivitySheet::Item>{
            std::string("Listening to Jazz FM"), ui::Image::named("artwork"), ui::ActivitySheet::Link{link}});
        sheet->setSubject("Listen with me");
        // Excluding the plain pasteboard activity does not remove the sheet's own message copy,
        // which has a different type; the "activity.copy" case still finds its button.
        sheet->setExcludedActivityTypes({ui::kActivityTypePrint, ui::kActivityTypeCopyToPasteboard});
        int completions = 0;
        // Closing with Done reports no activity and false, while a chosen activity reports its
        // type and true. The counter catches a second call, which the comparisons alone would let
        // through.
        sheet->setCompletion([&](const std::optional<std::string>& activity, bool completed) {
            ++completions;
            EXPECT_EQ(activity, c.activity);
            EXPECT_EQ(completed, c.completed);
        });
        presenter->present(sheet, true);
        h.advance(ui::ViewController::kPresentationDuration);
        EXPECT_EQ(h.viewAs<ui::Label>("activity.text.0")->text(), "Listening to Jazz FM");
        EXPECT_EQ(h.viewAs<ui::ImageView>("activity.image.0")->image().name(), "artwork");
        EXPECT_EQ(h.viewAs<ui::Label>("activity.link.0")->text(), link);
        // A form sheet: the presenter stays on screen.
        EXPECT_EQ(presenter->appearance(), ui::ViewController::Appearance::Appeared);
        h.tap(c.button);
        h.advance(ui::ViewController::kPresentationDuration);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        EXPECT_EQ(pasteboard.instance().string(), c.copied);
        EXPECT_EQ(opened, c.opened);
    }
}

// The link is appended only if the text does not contain it already; otherwise a recipient would
// see the same address twice. The open button depends on a link item, whereas copying works with
// text alone.
TEST(UiActivitySheet, TheMessageHoldsTheLinkOnceAndASheetWithoutOneOffersNoLink) {
    ui::test::Harness h;
    const ui::ActivitySheet holdsIt(
        {std::string("Get it at https://x.invalid/get"), ui::ActivitySheet::Link{"https://x.invalid/get"}});
    EXPECT_EQ(holdsIt.message(), "Get it at https://x.invalid/get");
    auto textOnly =
        std::make_shared<ui::ActivitySheet>(std::vector<ui::ActivitySheet::Item>{std::string("Hi")});
    EXPECT_EQ(textOnly->message(), "Hi");
    // Asking for view() is enough to build the buttons, so the sheet need not be presented.
    EXPECT_EQ(textOnly->view()->viewWithTestId("activity.openLink"), nullptr);
    EXPECT_NE(textOnly->view()->viewWithTestId("activity.copy"), nullptr);
}

}  // namespace
