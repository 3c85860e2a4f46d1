/*
 * Builds a title bar with a round back button over an empty content view, then puts a given screen
 * into that content view. loadView makes the views, viewDidLoad shades the bar and shifts it on
 * older systems, and wrapViewController has to come later, since contentView() is empty until
 * loadView has run. The view tree owns the subviews while the members point at them weakly. The
 * callback stored with the wrapped screen is what backPressed runs.
 */
#include "app/navigation/tablet/ZKIMenuWrapperViewController_iPad.h"

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/Transformations.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/views/AutoLayout.h"
#include "screens/lists/ZKIListViewController.h"

namespace {

using ui::Edge;

constexpr double kBackButtonSize = 36;
constexpr double kBackButtonLeading = 8;

}  // namespace

void ZKIMenuWrapperViewController_iPad::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIMenuWrapperViewController_iPad>(storyboard, kSceneIdentifier);
}

void ZKIMenuWrapperViewController_iPad::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 600});
    root->setTestId("menuWrapper");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto content = std::make_shared<ui::View>(ui::Rect{0, kTopBarHeight, 320, 600 - kTopBarHeight});
    content->setTestId("menuWrapper.contentView");
    auto top = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kTopBarHeight});
    top->setTestId("menuWrapper.topView");
    top->setBackgroundColor(ui::Color::white());
    // The title bar first: the content is pinned below it, and its shadow falls on the content.
    root->addSubview(top);
    root->insertSubview(content, 0);
    // Kept because viewDidLoad may move the bar. The content hangs from the bar's bottom edge and
    // follows: with the constant at -20 the 44-point bar spans -20 to 24 and the content starts at
    // 24.
    topConstraint_ = top->pin(Edge::Top);
    top->pin(Edge::Leading);
    top->pin(Edge::Trailing);
    top->pin(Edge::Height, kTopBarHeight);
    content->pin(Edge::Top, top, Edge::Bottom);
    content->pin(Edge::Leading);
    content->pin(Edge::Trailing);
    content->pin(Edge::Bottom);
    topView_ = top;
    contentView_ = content;

    auto title = LabelStyle{kQuicksandBold, 17, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>("menuWrapper.titleLabel", "");
    top->addSubview(title);
    // Both sides are inset by 8 + 36 + 8 = 52 points. The left inset clears the button; the equal
    // right one keeps the centred title in the middle of the bar.
    title->pinEdges(
        {0, kBackButtonLeading * 2 + kBackButtonSize, 0, kBackButtonLeading * 2 + kBackButtonSize});
    titleLabel_ = title;

    auto back =
        std::make_shared<ui::Button>(ui::Rect{kBackButtonLeading, 4, kBackButtonSize, kBackButtonSize});
    back->setTestId("menuWrapper.backButton");
    const auto image = ui::ImageCatalog::named("detailButton");
    // The list screens' back arrow: the disclosure arrow turned back.
    back->setImage(Version::isRTL() ? image : Transformations::invertedImage(image));
    back->setBackgroundColor(ui::Color::white());
    back->layer().setCornerRadius(kBackButtonSize / 2);
    back->layer().setBorderWidth(1);
    back->layer().setBorderColor(OrbelinColors::mainGrayColor());
    // The target is weak because the screen owns its view and, through it, this button; a strong
    // one would close a cycle.
    back->addTarget(ui::TouchUpInside, platform::weakFrom(this),
                    &ZKIMenuWrapperViewController_iPad::backPressed);
    top->addSubview(back);
    back->pin(Edge::Leading, kBackButtonLeading);
    back->pin(Edge::CenterY);
    back->pin(Edge::Width, kBackButtonSize);
    back->pin(Edge::Height, kBackButtonSize);

    setView(root);
}

void ZKIMenuWrapperViewController_iPad::viewDidLoad() {
    // The settings page's own loading (its house ads and table) is not the wrapper's.
    ZKISuperMenuViewController::viewDidLoad();
    if (const auto top = topView()) ZKIListViewController::shadeTopBar(*top);
    if (!Version::isIOSVersionGreaterThanOrEqualiOS10()) {
        if (const auto constraint = topConstraint()) constraint->setConstant(kLegacyTop);
        view()->layoutIfNeeded();
    }
}

// The child is added before its view and told of its parent last, the usual order of view
// containment. Nothing here removes an earlier screen, so a wrapper takes one.
void ZKIMenuWrapperViewController_iPad::wrapViewController(const std::shared_ptr<ui::ViewController>& screen,
                                                           std::function<void()> back) {
    addChild(screen);
    AutoLayout::addExpandingSubview(*contentView(), screen->view());
    screen->didMoveToParent(this);
    backPressedBlock_ = std::move(back);
}

void ZKIMenuWrapperViewController_iPad::backPressed() {
    // Forgotten before it runs: a second press while the wrapper slides out does nothing.
    auto block = std::move(backPressedBlock_);
    // A moved-from std::function may still hold something, so it is emptied explicitly. The local
    // copy keeps the callback alive while it runs, even if it releases the wrapper.
    backPressedBlock_ = nullptr;
    if (block) block();
}
