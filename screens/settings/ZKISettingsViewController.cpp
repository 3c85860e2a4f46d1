/*
 * Builds a fixed-height strip with an embedded table below it, and passes the strip's show and
 * click events to analytics. loadView creates the strip, so that viewDidLoad can fill it and hang
 * the table from its bottom edge. The show callback and the two appearance callbacks share a
 * visibility flag and one held report: a show that comes while the page is off screen waits there
 * for the next viewDidAeppear.
 */
#include "screens/settings/ZKISettingsViewController.h"

#include "kit/ZKIFeebackManager.h"
#include "platform/SharedFrom.h"
#include "platform/ui/views/AutoLayout.h"

namespace {

using ui::Edge;

}  // namespace

void ZKISettingsViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
    root->setTestId("settings");
    root->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto strip = std::make_shared<ui::View>();
    strip->setTestId("settings.houseAdsView");
    root->addSubview(strip);
    strip->pin(Edge::Leading, 0);
    strip->pin(Edge::Trailing, 0);
    strip->pin(Edge::Top, 0);
    strip->pin(Edge::Height, kHouseAdsHeight);
    houseAdsView_ = strip;
    setView(root);
}

void ZKISettingsViewController::viewDidLoad() {
    sdk::TrackedViewController::viewDidLoad();
    setupCustomBanner();
    tableViewController_ = std::make_shared<ZKISettingsTableTableViewController>();
    addChild(tableViewController_);
    const auto& table = tableViewController_->view();
    view()->addSubview(table);
    table->pin(Edge::Leading, 0);
    table->pin(Edge::Trailing, 0);
    // Tied to the strip's bottom edge, not to a number, so the table follows the strip's height;
    // both views must already be under the page's view.
    table->pin(Edge::Top, houseAdsView(), Edge::Bottom, 0);
    table->pin(Edge::Bottom, 0);
    tableViewController_->didMoveToParent(this);
}

ZKISettingsViewController::~ZKISettingsViewController() {
    // The strip's view tree also holds the banners, so dropping this pointer need not destroy
    // them. The pointer is null if the view never loaded.
    if (houseAdsBanners_) houseAdsBanners_->stop();
}

void ZKISettingsViewController::setupCustomBanner() {
    const auto strip = houseAdsView();
    const auto size = strip->bounds().size;
    // sharedFrom needs the page to be owned by a shared_ptr already, so this cannot run from a
    // constructor. The delegate is weak because the page owns the banners, and a strong one would
    // make a cycle.
    houseAdsBanners_ =
        HouseAdsBanners::initWithFrame({0, 0, size.width, size.height},
                                       platform::WeakDelegate<HouseAdsDelegate>(platform::sharedFrom(this)));
    AutoLayout::addExpandingSubview(*strip, houseAdsBanners_);
}

void ZKISettingsViewController::houseAdsDidShow(const HouseAdsObject& houseAd) {
    if (isAppear_) {
        ZKIFeebackManager::sendReportHouseAdsSettingsShowed(houseAd.name);
        return;
    }
    // There is one slot: if A and then B show while the page is hidden, only B is reported.
    hasAdsReport_ = true;
    bannersDescription_ = houseAd.name;
}

void ZKISettingsViewController::houseAdsDidClicked(const HouseAdsObject& houseAd) {
    ZKIFeebackManager::sendReportHouseAdsSettingsClicked(houseAd.name);
}

void ZKISettingsViewController::viewDidAppear(bool animated) {
    ZKISuperMenuViewController::viewDidAppear(animated);
    isAppear_ = true;
    if (hasAdsReport_) {
        ZKIFeebackManager::sendReportHouseAdsSettingsShowed(bannersDescription_);
        hasAdsReport_ = false;
    }
}

void ZKISettingsViewController::viewDidDisappear(bool animated) {
    ZKISuperMenuViewController::viewDidDisappear(animated);
    isAppear_ = false;
}
