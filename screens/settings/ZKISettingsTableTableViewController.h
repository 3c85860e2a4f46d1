#pragma once
// The settings page's table: one static row per preference or feature, found by its cell's tag, not
// its place. A tap on a row runs its action:
//
//   1   openPromoPackages         the product site's promotional packages in a web page sheet
//   2   openGetOrbelinToDesktop   a new mail (through the application's open-URL) with the product
//   100 openLoginPopUp            signed out: the sign-in sheet; signed in: the sign-out confirmation
//   101 openRegisterPopUp         the registration sheet (the row takes no taps while signed in)
//   200 openAlarmPopUp            the alarm editor, or an error alert while notifications are refused
//   201 openEqualizer             the equaliser sheet
//   300 openCountryPopUp          the country picker
//   400 openSuggestNewRadioPopUp  the suggest-a-radio form
//   401 openOtherApps, 402 openFAQ, 403 openTermsAndConditions, 404 openPrivacyPolicy
//                                 the product site's pages in a web page sheet
//   410 openTutorial              the onboarding, presented over the page
//
// Any other tag does nothing. Rows without an action: the sleep timer (15, 30 or 60 minutes), the
// automatic start of the last radio, and the version. The country section (index 3), its header and
// its one row, is hidden on a device in China.
//
// The sleep timer: choosing a segment schedules the stop of playback after its time (replacing any
// stop pending) and stores the choice; choosing the selected one again cancels the stop. There is one
// stop for the process (PendingSleepStop), so every settings page reaches it, and every page shows the
// stored choice as it changes. When the stop comes the sound manager stops what plays and the choice
// is cleared.
//
// The sheets come from the storyboard "Settings" under their classes' scene identifiers
// (ScreenScenes.cpp). The product site's addresses are the deployment's settings
// ("product_site": "promo_packages", "more_apps", "faq", "terms", "privacy_policy"). Above the rows,
// the task progress view (ZKITasksView) opens the achievements sheet.
//
// Test ids: "settings.tableView" (rows "settings.tableView.row.<section>.<row>"), and the outlets
// "settings.versionLabel", "settings.currentCountry", "settings.alarmState",
// "settings.sleepSegmentedControl", "settings.accountStatusLabel", "settings.registerLabel",
// "settings.equalizerKindLabel", "settings.autoStartSwitch".
//
// Made with std::make_shared. Main thread only. Throws what the storyboard throws for a scene that is
// not registered.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/ZKISleepSegmentedControl.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/StaticTable.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Label.h"

class ZKISettingsTableTableViewController : public ui::ViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public ui::AlertViewDelegate {
public:
    // Row tags.
    static constexpr int kPromoPackagesTag = 1;
    static constexpr int kDesktopTag = 2;
    static constexpr int kAccountTag = 100;
    static constexpr int kRegisterTag = 101;
    static constexpr int kAlarmTag = 200;
    static constexpr int kEqualizerTag = 201;
    static constexpr int kCountryTag = 300;
    static constexpr int kSuggestRadioTag = 400;
    static constexpr int kOtherAppsTag = 401;
    static constexpr int kFAQTag = 402;
    static constexpr int kTermsTag = 403;
    static constexpr int kPrivacyPolicyTag = 404;
    static constexpr int kTutorialTag = 410;
    static constexpr int kCountrySection = 3;
    // The sign-out confirmation's alert tag.
    static constexpr int kLogoutConfirmationTag = 100;
    static constexpr double kRowHeight = 44;
    static constexpr double kHeaderHeight = 36;
    // Posted (without an object) whenever a settings page stores a new sleep choice.
    static constexpr const char* kSleepTimeDidChangeNotification = "K_SLEEP_TIME_DID_CHANGE_NOTIFICATION";

    ZKISettingsTableTableViewController() = default;
    ~ZKISettingsTableTableViewController() override;

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    // The row's cell; none for a tag no row has.
    std::shared_ptr<ui::TableViewCell> cellWithTag(int tag) const;

    // Rows.
    void updateAccountSettings();
    void updateRegisteCell();
    void updateEqualizer();
    void updateAlarmState();
    void updateSleepSegmented();

    // The sleep timer.
    void sleepValueChanged(ZKISleepSegmentedControl& control);
    void createSleep(int index);
    void cancelSleep();
    void stopRadio();
    // 900, 1800 and 3600 seconds for segments 0, 1 and 2; 900 for any other.
    static std::int64_t timeIntervalSinceNow(int index);

    void autoStartWithLastRadio(ui::Switch& sender);

    // Row actions.
    void openLoginPopUp();
    void openRegisterPopUp();
    void openAlarmPopUp();
    void openEqualizer();
    void openCountryPopUp();
    void openSuggestNewRadioPopUp();
    void openOtherApps();
    void openFAQ();
    void openTermsAndConditions();
    void openPrivacyPolicy();
    void openPromoPackages();
    void openGetOrbelinToDesktop();
    void openTutorial();
    // The localised "get_for_desktop_email".
    static std::string emailBody();
    // The mail the desktop row opens: "mailto:?SUBJECT=...&BODY=..." with each part percent-escaped.
    static std::string desktopMailAddress();

    // Only the sign-out confirmation acts: "Yes" (0) signs out.
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;

    // The table.
    int numberOfSections(ui::TableView& table) override;
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    std::shared_ptr<ui::View> viewForHeader(ui::TableView& table, int section) override;
    double heightForHeader(ui::TableView& table, int section) override;
    double heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool shouldHighlightRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, ui::IndexPath indexPath) override;
    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void showCurrentCountry();
    // Stores the sleep choice and tells every settings page.
    static void storeSleepTime(std::int64_t choice);
    void openWebPage(const std::string& nibName, const std::string& url);

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::StaticTable> rows_;
    std::vector<std::string> sectionTitles_;
    std::weak_ptr<ui::Label> versionLabel_;
    std::weak_ptr<ui::Label> currentCountry_;
    std::weak_ptr<ui::Label> alarmState_;
    std::weak_ptr<ZKISleepSegmentedControl> sleepSegmentedControl_;
    std::weak_ptr<ui::Label> accountStatusLabel_;
    std::weak_ptr<ui::TableViewCell> registerCell_;
    std::weak_ptr<ui::Label> registerLabel_;
    std::weak_ptr<ui::Label> equalizerKindLabel_;
    std::weak_ptr<ui::Switch> autoStartSwitch_;
    platform::NotificationCenter::Token loginObserver_;
    platform::NotificationCenter::Token sleepObserver_;
    // Only while the table is on screen.
    platform::NotificationCenter::Token countryObserver_;
};
