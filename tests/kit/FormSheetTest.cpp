// The application's sheets: the presenter's presets and the frame with its close bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/FormSheetPresets.h"
#include "kit/ZKIFormSheetViewController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

using ui::FormSheet;
using ui::Rect;
using ui::Size;

// One list for all Content objects, which keeps its entries from test to test until the fixture
// clears it.
std::vector<std::string>& events() {
    static std::vector<std::string> all;
    return all;
}

// A screen that notes its containment and appearance.
class Content : public ui::ViewController {
public:
    void loadView() override {
        auto view = std::make_shared<ui::View>(Rect{0, 0, 10, 10});
        // The id by which a test finds this view again inside the frame's hierarchy.
        view->setTestId("content");
        setView(view);
    }
    void willMoveToParent(ui::ViewController* parent) override {
        // A null parent means removal, so moving in and moving out leave different events.
        events().push_back(parent ? "willMoveIn" : "willMoveOut");
    }
    void didMoveToParent(ui::ViewController* parent) override {
        events().push_back(parent ? "didMoveIn" : "didMoveOut");
    }
    void viewWillAppear(bool) override { events().push_back("willAppear"); }
};

class FormSheets : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    // The AppEnvironment base is complete before this body runs, so the scene is registered with
    // the environment already in place. Content builds its own view, so the scene needs no
    // loadView.
    FormSheets() {
        events().clear();
        ui::Storyboard::registerScene("SheetTest", "content",
                                      {.make = [] { return std::make_shared<Content>(); },
                                       .loadView = nullptr,
                                       .segues = {},
                                       .initial = false});
    }
};

TEST_F(FormSheets, ThePresetsSizeTheSheetAsAskedWithTheApplicationsLook) {
    const auto sheet =
        FormSheetPresets::createSheetFromViewController(std::make_shared<Content>(), {280, 300});
    EXPECT_EQ(sheet->presentedFormSheetSize, (Size{280, 300}));
    EXPECT_EQ(sheet->shadowRadius, 2.0);
    EXPECT_EQ(sheet->shadowOpacity, 0.75);
    EXPECT_TRUE(sheet->shouldDismissOnBackgroundViewTap);
    EXPECT_TRUE(sheet->shouldCenterVertically);
    EXPECT_EQ(sheet->movementWhenKeyboardAppears, FormSheet::KeyboardMovement::MoveToTop);
    EXPECT_EQ(sheet->transitionStyle, FormSheet::TransitionStyle::SlideFromBottom);
    // Creating a sheet does not show it; that takes a separate present().
    EXPECT_FALSE(sheet->isPresented());

    struct Case {
        const char* what;
        std::shared_ptr<FormSheet> sheet;
        Size size;
    };
    // The case without a size expects the default of 320 by 340. The full-screen variant takes
    // only the size from its rectangle: the origin 10,20 has no part in the expected result.
    const Case cases[] = {
        {"by identifier",
         FormSheetPresets::createSheetFromViewControllerIdentifier("content", "SheetTest", {200, 120}),
         {200, 120}},
        {"by identifier, default size",
         FormSheetPresets::createSheetFromViewControllerIdentifier("content", "SheetTest"),
         {320, 340}},
        {"by identifier, full screen frame",
         FormSheetPresets::createSheetFromViewControllerIdentifierFullSreen(
             "content", *ui::Storyboard::named("SheetTest"), Rect{10, 20, 355, 600}),
         {355, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(std::dynamic_pointer_cast<Content>(c.sheet->content()));
        EXPECT_EQ(c.sheet->presentedFormSheetSize, c.size);
        EXPECT_EQ(c.sheet->transitionStyle, FormSheet::TransitionStyle::SlideFromBottom);
    }
    // An unknown scene in a known storyboard throws; no empty sheet comes back.
    EXPECT_THROW(FormSheetPresets::createSheetFromViewControllerIdentifier("nosuch", "SheetTest"),
                 std::out_of_range);
}

TEST_F(FormSheets, AFramedSheetIs70PointsTallerAndItsScreenGetsExactlyTheSizeAsked) {
    // The last size is wider than the 375-point phone the environment uses by default, so it also
    // shows that a sheet is not narrowed to fit the screen.
    for (Size asked : {Size{300, 180}, Size{320, 340}, Size{540, 400}}) {
        SCOPED_TRACE(std::to_string(asked.width) + "x" + std::to_string(asked.height));
        EXPECT_EQ(ZKIFormSheetViewController::sizeForFormSheet(asked),
                  (Size{asked.width, asked.height + 70}));
        auto content = std::make_shared<Content>();
        auto sheet =
            ZKIFormSheetViewController::formSheetFromViewControllerIdentifier(content, asked, nullptr);
        EXPECT_EQ(sheet->presentedFormSheetSize, (Size{asked.width, asked.height + 70}));
        sheet->present(nullptr, false);
        // The frame is read only once layout has settled after the unanimated presentation.
        harness().settle();
        EXPECT_EQ(sheet->frame().size, (Size{asked.width, asked.height + 70}));
        // The screen fills the content area under the close bar.
        const Rect onScreen = content->view()->convert(content->view()->bounds(), nullptr);
        // For 300 by 180 the sheet is 250 high, and the screen begins 70 below the sheet's top and
        // keeps its full 180.
        EXPECT_EQ(onScreen,
                  (Rect{sheet->frame().minX(), sheet->frame().minY() + 70, asked.width, asked.height}));
        // Each sheet is gone before the next size is tried, so no two are ever stacked.
        sheet->dismiss(false);
        harness().settle();
    }
}

TEST_F(FormSheets, TheScreenIsEmbeddedAsAChildBeforeThePreparationAndAppearsWithTheSheet) {
    auto content = std::make_shared<Content>();
    std::shared_ptr<ZKIFormSheetViewController> prepared;
    // The preparation runs inside this call, so `prepared` is already set when the sheet is
    // returned.
    auto sheet = ZKIFormSheetViewController::formSheetFromViewControllerIdentifier(
        content, {300, 200}, [&](ZKIFormSheetViewController& frame, ui::ViewController& embedded) {
            events().push_back("prepare");
            // shared_from_this() answers the base controller type, hence the cast. It also needs
            // the frame to be owned by a shared pointer already when the preparation runs.
            prepared = std::static_pointer_cast<ZKIFormSheetViewController>(frame.shared_from_this());
            EXPECT_EQ(&embedded, content.get());
            EXPECT_EQ(embedded.view()->superview(), frame.contentView());
        });
    ASSERT_TRUE(prepared);
    EXPECT_EQ(sheet->content(), prepared);
    EXPECT_EQ(content->parent(), prepared);
    // The whole list is compared: the screen is fully contained before the preparation, and
    // nothing appears until the sheet is presented.
    EXPECT_EQ(events(), (std::vector<std::string>{"willMoveIn", "didMoveIn", "prepare"}));

    sheet->present(nullptr, true);
    harness().advance(FormSheet::kAnimationDuration);
    EXPECT_EQ(events().back(), "willAppear");
    EXPECT_TRUE(sheet->isPresented());
}

TEST_F(FormSheets, TheCloseButtonDismissesTheSheetThatHoldsTheFrame) {
    int dismissed = 0;
    std::shared_ptr<ui::ViewController> prepared;
    // This form also presents the sheet, so the test never calls present().
    auto sheet = ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(
        "content", "SheetTest", {280, 200}, [&](ZKIFormSheetViewController&, ui::ViewController& embedded) {
            prepared = embedded.shared_from_this();
        });
    ASSERT_TRUE(std::dynamic_pointer_cast<Content>(prepared));
    // Setting the handler after presentation is early enough, as it is needed only at the
    // dismissal.
    sheet->didDismissHandler = [&](FormSheet&) { ++dismissed; };
    // Lets the presentation finish before the button is tapped.
    harness().advance(FormSheet::kAnimationDuration);
    ASSERT_EQ(FormSheet::presentedSheets(), std::vector{sheet});
    EXPECT_LE(harness().view("formSheet.closeButton")->frame().maxY(),
              ZKIFormSheetViewController::kCloseBarHeight);

    harness().tap("formSheet.closeButton");
    // The dismissal is animated too, so the sheet list and the handler's count are read only after
    // its full duration.
    harness().advance(FormSheet::kAnimationDuration);
    EXPECT_TRUE(FormSheet::presentedSheets().empty());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(FormSheets, ASheetBuiltFromAScreenIsPresentedAtOnceAnimated) {
    auto content = std::make_shared<Content>();
    auto sheet =
        ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(content, {300, 200});
    // True straight after the call, before any time has passed; the animation only moves the sheet
    // into place.
    EXPECT_TRUE(sheet->isPresented());
    EXPECT_TRUE(sheet->content()->view()->viewWithTestId("content"));
    harness().advance(FormSheet::kAnimationDuration);
    // Centred on the 375 by 667 phone: x is (375 - 300) / 2 = 37.5, the height is 200 + 70 = 270
    // with the close bar, and y is 198.5.
    EXPECT_EQ(sheet->frame(), (Rect{37.5, (667 - 270) / 2.0, 300, 270}));
}

}  // namespace
