// The first-use tip balloon in a 320 x 568 window on a virtual clock: its content and height, its
// placement below or above an anchor with the clamps at the window's sides and bottom, the arrow's
// side and triangle, the fades, the tap that hides it, and its look before and after appearance
// defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/tips/BTBalloon.h"
#include "platform/ui/resources/Appearance.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

using ui::Rect;

// Each test works on one balloon, made in the harness's window and checked through its frames,
// alphas and the views it hands out. Content comes from `updateTitle`, which sets the height;
// `anchorToView` then turns that height and an anchor's frame into a place and an arrow side;
// showing and hiding change the alpha and leave the balloon in its window. The members are built
// before the constructor's body runs, so the balloon enters the window first and the container
// with the anchors lies in front of it until the balloon is shown. Frames are read in window
// coordinates, except those of the body's contents and the arrow.
class BTBalloonTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    BTBalloonTest() : AppEnvironment(ui::Device::phone(320, 568)) {
        // The anchors lie in a container below the top of the window, so that their frames need
        // converting.
        container_->setTestId("container");
        harness().window()->addSubview(container_);
    }

    // Takes the frame in window coordinates and shifts it up by the container's top: a y of 60
    // becomes 40 inside the container. x needs no shift, since the container starts at 0. The
    // container also holds the anchor, so a caller may drop the returned pointer, and must remove
    // the view itself if it should go.
    std::shared_ptr<ui::View> anchorAt(const Rect& frameInWindow) {
        auto anchor = std::make_shared<ui::View>(frameInWindow.offsetBy(0, -kContainerTop));
        container_->addSubview(anchor);
        return anchor;
    }
    // The arrow's distance from the balloon's left edge, as stored in the constraint; it changes
    // as soon as the constraint does, before any layout.
    double arrowX() const { return balloon_->arrowHorizontalConstraint()->constant(); }

    static constexpr double kContainerTop = 20;
    // 548 points high, so that with its top at 20 it ends at the window's bottom, 568.
    std::shared_ptr<ui::View> container_ = std::make_shared<ui::View>(Rect{0, kContainerTop, 320, 548});
    std::shared_ptr<BTBalloon> balloon_ = BTBalloon::create(harness().window());
};

TEST_F(BTBalloonTest, ItStartsTransparentInTheWindowWithTheBuiltInLook) {
    EXPECT_EQ(balloon_->superview(), harness().window());
    // 280 points leave 40 of the window's 320. The 200 is a starting height, replaced once there
    // is content.
    EXPECT_EQ(balloon_->frame(), (Rect{0, 0, 280, 200}));
    EXPECT_EQ(balloon_->alpha(), 0);
    // The colour belongs to the body and the arrow. A colour on the outer view would also fill the
    // strip to the left and right of the arrow.
    EXPECT_EQ(balloon_->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(balloon_->balloonBackgroundColor(), (ui::Color{0, 0, 0, 0.85}));
    EXPECT_EQ(balloon_->balloonView()->backgroundColor(), balloon_->balloonBackgroundColor());
    EXPECT_EQ(balloon_->arrowView()->fillColour(), balloon_->balloonBackgroundColor());
    EXPECT_EQ(balloon_->textFont(), (ui::Font{"System", 16}));
    EXPECT_EQ(balloon_->buttonFont(), (ui::Font{"System", 16}));
    EXPECT_EQ(balloon_->textColor(), ui::Color::white());
    EXPECT_EQ(balloon_->buttonTextColor(), ui::Color::white());
    EXPECT_EQ(balloon_->buttonBackgroundColor(), ui::Color::rgb255(0, 122, 255));
    // Transparent, it lets touches through to what lies below.
    EXPECT_EQ(harness().window()->hitTest({100, 100}), container_);

    // Appearance defaults count for balloons made after them.
    ui::Appearance::setColor(BTBalloon::kBalloonBackgroundColorKey, ui::Color::rgb255(193, 69, 69));
    ui::Appearance::setFont(BTBalloon::kTextFontKey, {"OpenSans-Regular", 18});
    ui::Appearance::setColor(BTBalloon::kButtonTextColorKey, ui::Color::black());
    // The balloon made earlier keeps the font it read when it was made.
    EXPECT_EQ(balloon_->textFont(), (ui::Font{"System", 16}));
    // Without a window the balloon has no parent, yet its look can be read in full.
    const auto later = BTBalloon::create(nullptr);
    EXPECT_EQ(later->balloonBackgroundColor(), ui::Color::rgb255(193, 69, 69));
    EXPECT_EQ(later->balloonView()->backgroundColor(), ui::Color::rgb255(193, 69, 69));
    EXPECT_EQ(later->arrowView()->fillColour(), ui::Color::rgb255(193, 69, 69));
    EXPECT_EQ(later->textFont(), (ui::Font{"OpenSans-Regular", 18}));
    EXPECT_EQ(later->buttonTextColor(), ui::Color::black());
    // No default was set for this key, so the built-in white stays: defaults apply key by key.
    EXPECT_EQ(later->textColor(), ui::Color::white());
    EXPECT_FALSE(later->superview());
}

// One balloon goes through the rows in order, so a row also shows that the views of the row before
// it were taken out. The last row repeats the first for this reason, after the image and the
// button have been in.
TEST_F(BTBalloonTest, TheContentStacksImageTextAndButtonAndGivesTheBalloonItsHeight) {
    const auto image = ui::ImageCatalog::named("TapGesture");
    ASSERT_TRUE(image);
    // The heights in the table count 40 points for the image, so another size would make them
    // wrong.
    ASSERT_EQ(image.size(), (ui::Size{40, 40}));
    // Together the two words are wider than the label's 260 points, so the text breaks at the
    // blank: 2 x 19 = 38 points.
    const std::string twoLines = "aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb";
    int pressed = 0;
    // A 16-point line is 19 points high; the arrow adds 20.
    const struct {
        const char* name;
        std::string title;
        bool image;
        bool button;
        // The whole balloon with its arrow. With everything in, 10 + 40 + 10 + 19 + 10 + 19 + 10 +
        // 20 = 138.
        double height;
        // In the body's coordinates. Below an image the label starts at 10 + 40 + 10 = 60.
        Rect label;
    } cases[] = {
        {"text", "Tap here", false, false, 10 + 19 + 10 + 20, {10, 10, 260, 19}},
        {"two lines", twoLines, false, false, 10 + 38 + 10 + 20, {10, 10, 260, 38}},
        {"image", "Tap here", true, false, 10 + 40 + 10 + 19 + 10 + 20, {10, 60, 260, 19}},
        {"image and button",
         "Tap here",
         true,
         true,
         10 + 40 + 10 + 19 + 10 + 19 + 10 + 20,
         {10, 60, 260, 19}},
        {"text again", "Tap here", false, false, 10 + 19 + 10 + 20, {10, 10, 260, 19}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback is passed in every row, with a button or without; an empty image and a
        // missing button title stand for "none".
        balloon_->updateTitle(c.title, c.image ? image : ui::Image(),
                              c.button ? std::optional<std::string>("Got it") : std::nullopt,
                              [&pressed] { ++pressed; });
        EXPECT_EQ(balloon_->frame(), (Rect{0, 0, 280, c.height}));
        const auto& label = balloon_->label();
        EXPECT_EQ(label->superview(), balloon_->balloonView());
        EXPECT_EQ(label->frame(), c.label);
        EXPECT_EQ(label->text(), c.title);
        // Zero means no limit, which the two-line row needs.
        EXPECT_EQ(label->numberOfLines(), 0);
        EXPECT_EQ(label->alignment(), ui::TextAlignment::Center);
        // The balloon's 280 less 10 on either side; the wrapping, and with it the height, depends
        // on this width.
        EXPECT_EQ(label->preferredMaxWidth(), 260);
        EXPECT_EQ(label->font(), (ui::Font{"System", 16}));
        EXPECT_EQ(label->textColor(), ui::Color::white());
        // No image view yet and one without a parent both count as no image, so the check holds
        // before the first image and after its removal.
        EXPECT_EQ(balloon_->imageView() && balloon_->imageView()->superview(), c.image);
        if (c.image) {
            // The view takes the full 260 points; the aspect fit keeps the 40-point square from
            // being stretched across it.
            EXPECT_EQ(balloon_->imageView()->frame(), (Rect{10, 10, 260, 40}));
            EXPECT_EQ(balloon_->imageView()->contentMode(), ui::ContentMode::AspectFit);
            EXPECT_EQ(balloon_->imageView()->image(), image);
        }
        EXPECT_EQ(balloon_->button() && balloon_->button()->superview(), c.button);
        if (c.button) {
            const auto& button = balloon_->button();
            // Below the label: 60 + 19 + 10 = 89.
            EXPECT_EQ(button->frame(), (Rect{10, 89, 260, 19}));
            EXPECT_EQ(button->title(), "Got it");
            EXPECT_EQ(button->titleColor(), ui::Color::white());
            EXPECT_EQ(button->backgroundColor(), ui::Color::rgb255(0, 122, 255));
            // A transparent balloon takes no touches, so it must be shown before the tap.
            balloon_->showWithAnimation(false);
            harness().tap(button);
            EXPECT_EQ(pressed, 1);
            EXPECT_EQ(balloon_->alpha(), 1) << "the button is not the body: no hide";
        }
    }
    // Without a button the callback is forgotten: the old button, out of the body, calls nothing.
    balloon_->button()->sendActions(ui::TouchUpInside);
    EXPECT_EQ(pressed, 1);
}

// The balloon is centred on the anchor, with x kept between 10 and 30, and the arrow's offset is
// the anchor's centre less x less 17.5, kept between 0 and 280 - 35 = 245. For the right edge the
// centre is 310: x would be 170 and becomes 30, the arrow 262.5 and becomes 245.
TEST_F(BTBalloonTest, ItGoesBelowTheAnchorOrAboveWhenOnlyThereItFitsWithinTheWindowsSides) {
    const struct {
        const char* name;
        Rect anchor;  // in the window
        double height;
        Rect frame;
        // True when the arrow points up, which puts the balloon below its anchor.
        bool up;
        double arrowX;
    } cases[] = {
        // Centred under the anchor, the arrow over its centre (160 - 17.5 - 20).
        {"below", {140, 60, 40, 30}, 100, {20, 90, 280, 100}, true, 122.5},
        {"above, near the bottom", {100, 500, 40, 30}, 100, {10, 400, 280, 100}, false, 92.5},
        // 288 points below, 250 above: below, cut to the room left.
        {"no room either way", {100, 250, 40, 30}, 300, {10, 280, 280, 288}, true, 92.5},
        {"as high as the room below", {100, 250, 40, 30}, 288, {10, 280, 280, 288}, true, 92.5},
        // The arrow moves towards the anchor, never past the body's edges.
        {"left edge", {0, 100, 30, 30}, 100, {10, 130, 280, 100}, true, 0},
        {"right edge", {300, 100, 20, 30}, 100, {30, 130, 280, 100}, true, 245},
        {"whole points", {140.2, 60.6, 40, 30.3}, 100, {20, 91, 280, 100}, true, 122.7},
        // Below the window's bottom and too tall for the room above: no room at all.
        {"off screen", {100, 600, 40, 30}, 700, {10, 630, 280, 0}, true, 92.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Placing may cut the height, down to 0 in one row, so each row starts from its own.
        balloon_->setFrame({0, 0, 280, c.height});
        const auto anchor = anchorAt(c.anchor);
        balloon_->anchorToView(*anchor);
        harness().settle();
        EXPECT_EQ(balloon_->frame(), c.frame);
        EXPECT_EQ(balloon_->arrowView()->direction(),
                  c.up ? BTBalloonArrow::kDirectionUp : BTBalloonArrow::kDirectionDown);
        // 122.7 has no exact binary form, hence the tolerance.
        EXPECT_NEAR(arrowX(), c.arrowX, 1e-9);
        // The body takes the balloon less the arrow's 20 points, on the side away from the anchor.
        const double h = c.frame.size.height;
        const double bodyTop = c.up ? 20 : 0;
        // With a height of 0 the body would come out at -20 points, so its frame is not compared
        // there.
        if (h >= 20) {
            EXPECT_EQ(balloon_->balloonView()->frame(), (Rect{0, bodyTop, 280, h - 20}));
        }
        EXPECT_EQ(balloon_->arrowView()->frame().origin, (ui::Point{arrowX(), c.up ? 0 : h - 20}));
        EXPECT_EQ(balloon_->arrowView()->frame().size, (ui::Size{35, 20}));
        // Each row adds an anchor of its own; this keeps them from piling up in the container.
        anchor->removeFromSuperview();
    }
}

TEST_F(BTBalloonTest, TheArrowIsATriangleInTheBodysColourPointingAtTheAnchor) {
    const auto& arrow = balloon_->arrowView();
    const struct {
        int direction;
        // In the arrow's own 35 x 20 box, y growing downwards: the tip is at half the width, 17.5,
        // and the base lies along the edge that meets the body.
        std::vector<ui::Point> corners;
    } cases[] = {{BTBalloonArrow::kDirectionUp, {{0, 20}, {17.5, 0}, {35, 20}}},
                 {BTBalloonArrow::kDirectionDown, {{0, 0}, {17.5, 20}, {35, 0}}}};
    for (const auto& c : cases) {
        arrow->setDirection(c.direction);
        // Exactly one shape after every change of direction: the new triangle replaces the old
        // one.
        ASSERT_EQ(arrow->layer().shapes().size(), 1u);
        EXPECT_EQ(arrow->layer().shapes()[0].points, c.corners) << c.direction;
        EXPECT_EQ(arrow->layer().shapes()[0].fillColor, balloon_->balloonBackgroundColor());
    }
    // One setter must recolour both parts, or the arrow would stand out from the body.
    balloon_->setBalloonBackgroundColor(ui::Color::rgb255(193, 69, 69));
    EXPECT_EQ(arrow->layer().shapes()[0].fillColor, ui::Color::rgb255(193, 69, 69));
    EXPECT_EQ(balloon_->balloonView()->backgroundColor(), ui::Color::rgb255(193, 69, 69));
}

TEST_F(BTBalloonTest, ShowingFadesItInInFrontAndATapOnTheBodyFadesItOut) {
    // Added after the balloon, it covers it, so that showing has to bring the balloon to the
    // front.
    const auto cover = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
    harness().window()->addSubview(cover);
    balloon_->updateTitle("Tap here");
    balloon_->anchorToView(*anchorAt({140, 60, 40, 30}));

    balloon_->showWithAnimation(true);
    // The last subview is the frontmost.
    EXPECT_EQ(harness().window()->subviews().back(), balloon_);
    // The alpha has its final value at once; the fade is the animation running beside it.
    EXPECT_EQ(balloon_->alpha(), 1);
    ASSERT_TRUE(balloon_->runningAnimation());
    EXPECT_EQ(balloon_->runningAnimation()->transition.duration, BTBalloon::kFadeDuration);
    harness().advance(BTBalloon::kFadeDuration);
    EXPECT_FALSE(balloon_->runningAnimation());

    harness().tap("balloon.body");
    EXPECT_EQ(balloon_->alpha(), 0);
    ASSERT_TRUE(balloon_->runningAnimation());
    EXPECT_EQ(balloon_->runningAnimation()->transition.duration, BTBalloon::kFadeDuration);
    harness().advance(BTBalloon::kFadeDuration);
    // It stays in the window between tips.
    EXPECT_EQ(balloon_->superview(), harness().window());

    // The same balloon can be shown again after a hide.
    balloon_->showWithAnimation(false);
    EXPECT_EQ(balloon_->alpha(), 1);
    balloon_->hideWithAnimation(false);
    EXPECT_EQ(balloon_->alpha(), 0);
    EXPECT_EQ(balloon_->runningAnimation()->transition.duration, 0) << "not animated: over at once";
}

}  // namespace
