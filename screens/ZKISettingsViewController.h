#pragma once
// The settings page: a strip for the application's house ads at its top and, below it, the settings
// table (ZKISettingsTableTableViewController), embedded as a child. What the strip shows is reported
// to analytics ("HOUSE_ADS_SETTINGS"): a house ad shown while the page is off screen is reported when
// the page next appears, once.
//
// FIXME: the house-ad view fills the strip once the house ads are built; until then the strip is
// empty and takes no height.
//
// Scene "SettingsVC" (ScreenScenes.h). Test ids: "settings", "settings.houseAdsView", and the table's.
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "app/kit/ZKISuperMenuViewController.h"
#include "screens/ZKISettingsTableTableViewController.h"

class ZKISettingsViewController : public ZKISuperMenuViewController {
public:
    std::shared_ptr<ui::View> houseAdsView() const { return houseAdsView_.lock(); }
    const std::shared_ptr<ZKISettingsTableTableViewController>& tableViewController() const {
        return tableViewController_;
    }
    bool isAppear() const { return isAppear_; }
    bool hasAdsReport() const { return hasAdsReport_; }

    void setupCustomBanner();
    // The strip's reports, given the house ad's name.
    void houseAdsDidShow(const std::string& houseAdName);
    void houseAdsDidClicked(const std::string& houseAdName);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::weak_ptr<ui::View> houseAdsView_;
    std::shared_ptr<ZKISettingsTableTableViewController> tableViewController_;
    bool isAppear_ = false;
    bool hasAdsReport_ = false;
    std::string bannersDescription_;
};
