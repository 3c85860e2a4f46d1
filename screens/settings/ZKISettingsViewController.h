#pragma once
// The settings page: a strip of the application's house ads (HouseAdsBanners) at its top and, below
// it, the settings table (ZKISettingsTableTableViewController), embedded as a child. What the strip
// shows is reported to analytics ("HOUSE_ADS_SETTINGS"): a house ad shown while the page is off
// screen is reported when the page next appears, once.
//
// Scene kSceneIdentifier ("SettingsVC"). Test ids: "settings", "settings.houseAdsView", and the table's.
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "ads/HouseAdsDelegate.h"
#include "ads/HouseAdsView.h"
#include "kit/ZKISuperMenuViewController.h"
#include "screens/settings/ZKISettingsTableTableViewController.h"

class ZKISettingsViewController : public ZKISuperMenuViewController, public HouseAdsDelegate {
public:
    static constexpr const char* kSceneIdentifier = "SettingsVC";
    static constexpr double kHouseAdsHeight = 50;

    ~ZKISettingsViewController() override;

    std::shared_ptr<ui::View> houseAdsView() const { return houseAdsView_.lock(); }
    const std::shared_ptr<ZKISettingsTableTableViewController>& tableViewController() const {
        return tableViewController_;
    }
    bool isAppear() const { return isAppear_; }
    bool hasAdsReport() const { return hasAdsReport_; }

    const std::shared_ptr<HouseAdsBanners>& houseAdsBanners() const { return houseAdsBanners_; }

    void setupCustomBanner();
    // The strip's reports; only the house ad's name is read.
    void houseAdsDidShow(const HouseAdsObject& houseAd) override;
    void houseAdsDidClicked(const HouseAdsObject& houseAd) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::weak_ptr<ui::View> houseAdsView_;
    std::shared_ptr<HouseAdsBanners> houseAdsBanners_;
    std::shared_ptr<ZKISettingsTableTableViewController> tableViewController_;
    bool isAppear_ = false;
    bool hasAdsReport_ = false;
    std::string bannersDescription_;
};
