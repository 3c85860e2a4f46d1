/*
 * Shows the settings as a fixed table and sends each tap to the screen or page behind it. loadView
 * creates the cells once and gives them to rows_, which answers the table's questions; weak
 * members point at the labels and controls that change later. The values themselves live in
 * ZKUDefaults and the managers, and the update methods copy them into the rows when the page
 * appears, a notification arrives or a sheet calls back. The sleep timer joins a stored segment
 * index with a pending stop, and the two have to change together.
 */
#include "screens/settings/ZKISettingsTableTableViewController.h"

#include <chrono>
#include <functional>
#include <utility>

#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "kit/FormSheetPresets.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/QuicksandTypeface.h"
#include "kit/ZKIAlarmManager.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIFormSheetViewController.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/SharedFrom.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/sdk/Sdks.h"
#include "platform/text/URL.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Bundle.h"
#include "platform/ui/resources/Format.h"
#include "platform/ui/resources/Localization.h"
#include "playback/ZKUSoundManager.h"
#include "screens/RootViewSize.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"
#include "screens/account/ZKIRegisterViewController.h"
#include "screens/alarm/ZKIAlarmDetailTableViewController.h"
#include "screens/alarm/ZKIAlarmRepeatMenu.h"
#include "screens/alarm/ZKIAlarmViewController.h"
#include "screens/onboarding/ZKIOnBoardingViewController.h"
#include "screens/settings/PendingSleepStop.h"
#include "screens/settings/ZKIAudioEqualizerViewController.h"
#include "screens/settings/ZKICountrySelectionViewController.h"
#include "screens/settings/ZKISuggestNewRadio.h"
#include "screens/settings/ZKIWebviewViewController.h"
#include "screens/tasks/ZKITasksView.h"
#include "services/ZKIDeviceInfo.h"
#include "services/ZKUDefaults.h"
#include "services/ZKULoginManager.h"

namespace {

using ui::Edge;
using Tag = ZKISettingsTableTableViewController;

constexpr double kSettingsPadding = 16;
// These styles are built during static initialisation, so the colour functions they call must not
// rely on globals of other source files that may not be initialised yet.
const LabelStyle kSettingsTitleStyle{kQuicksandRegular, 15, ui::Color::black()};
const LabelStyle kSettingsDetailStyle{kQuicksandRegular, 14, OrbelinColors::letterRadionAlarmColor(),
                                      ui::TextAlignment::Right};

ui::Color lightGray() {
    return ui::Color::rgb255(170, 170, 170);
}

// A row of `tag`: its title (a localisation key) at the leading edge.
std::shared_ptr<ui::TableViewCell> makeSettingsRow(int tag, const std::string& title, bool disclosure = true,
                                                   std::shared_ptr<ui::Label> titleLabel = nullptr) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::Rect{0, 0, 320, Tag::kRowHeight});
    // The tag is the key by which didSelectRow finds the row's action. Rows that only carry a
    // control or a value are built with 0.
    cell->setTag(tag);
    if (disclosure) cell->setAccessory(ui::CellAccessory::DisclosureIndicator);
    // A caller that passes its own label makes `title` unused. The register row does so, because
    // its label has to be recoloured later.
    if (!titleLabel) titleLabel = kSettingsTitleStyle.make<ZKIQuickSandRegularLabel>("", ui::L(title));
    cell->contentView()->addSubview(titleLabel);
    titleLabel->pin(Edge::Leading, kSettingsPadding);
    // The title has a fixed box from 16 to 186 points, whatever the length of the translation.
    titleLabel->pin(Edge::Width, 170);
    titleLabel->pin(Edge::Top, 0);
    titleLabel->pin(Edge::Bottom, 0);
    return cell;
}

// A detail label at the trailing edge of the row.
std::shared_ptr<ui::Label> addSettingsDetail(ui::TableViewCell& cell, const std::string& testId) {
    // The margin below is chosen from the accessory as it is now, so the cell must already have
    // its accessory. makeSettingsRow sets it; a later change would not move the label.
    auto detail = kSettingsDetailStyle.make<ZKIQuickSandRegularLabel>(testId, "");
    cell.contentView()->addSubview(detail);
    // Beside the disclosure arrow, or as far from the edge as the titles.
    detail->pin(Edge::Trailing, cell.accessory() == ui::CellAccessory::None ? kSettingsPadding : 8);
    detail->pin(Edge::Width, 150);
    detail->pin(Edge::Top, 0);
    detail->pin(Edge::Bottom, 0);
    return detail;
}

std::string productSite(const char* page) {
    // A setting that is missing as a string yields an empty address rather than an error, and the
    // callers pass that on to the web page.
    const auto address = platform::DeploymentSettings::value("product_site", page);
    return address.is_string() ? address.get<std::string>() : std::string();
}

// The size of the key window's root screen: the sheets are sized from it.
// Whether the user lets the application show notifications at all.
bool notificationsAllowed() {
    // From iOS 10 the notification centre is asked; before that, the application's notification
    // types, where 0 means none. Without a shared application the answer is no.
    if (Version::isIOSVersionGreaterThanOrEqualiOS10())
        return platform::UserNotificationCenter::current()->isAuthorized();
    const auto application = ui::Application::shared();
    return application && application->userNotificationTypes() != 0;
}

}  // namespace

ZKISettingsTableTableViewController::~ZKISettingsTableTableViewController() = default;

std::shared_ptr<ui::TableViewCell> ZKISettingsTableTableViewController::cellWithTag(int tag) const {
    // Before loadView has built the rows there is no cell to find, hence the null result.
    return rows_ ? rows_->cellWithTag(tag) : nullptr;
}

// ---- Loading ----------------------------------------------------------------------------------

void ZKISettingsTableTableViewController::loadView() {
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 480});
    table->setTestId("settings.tableView");
    table->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->setTableHeaderView(ZKITasksView::make({0, 0, 320, ZKITasksView::kHeight}));
    // viewDidLoad uses this pointer without a check, so it has to be set here.
    tableView_ = table;

    auto promo = makeSettingsRow(kPromoPackagesTag, "Promotional packages");
    auto desktop = makeSettingsRow(kDesktopTag, "Orbelin on your desktop");

    auto sleepRow = makeSettingsRow(0, "Sleep timer", false);
    // The order of the segments is a contract with timeIntervalSinceNow: index 0 is 900 seconds, 1
    // is 1800 and 2 is 3600. The index is also what gets stored, so reordering the titles would
    // change the meaning of a saved choice.
    auto sleep = std::make_shared<ZKISleepSegmentedControl>(
        std::vector<std::string>{ui::L("15 min"), ui::L("30 min"), ui::L("60 min")});
    sleep->setTestId("settings.sleepSegmentedControl");
    sleep->setTintColor(OrbelinColors::mainRedColor());
    sleepRow->contentView()->addSubview(sleep);
    sleep->pin(Edge::Trailing, kSettingsPadding);
    sleep->pin(Edge::Width, 168);
    sleep->pin(Edge::CenterY, 0);
    sleep->pin(Edge::Height, 29);
    sleepSegmentedControl_ = sleep;
    auto alarm = makeSettingsRow(kAlarmTag, "Alarm");
    alarmState_ = addSettingsDetail(*alarm, "settings.alarmState");

    auto account = makeSettingsRow(kAccountTag, "Account");
    accountStatusLabel_ = addSettingsDetail(*account, "settings.accountStatusLabel");
    auto registerLabel =
        kSettingsTitleStyle.make<ZKIQuickSandRegularLabel>("settings.registerLabel", ui::L("Register"));
    // The title stays empty because the label made above replaces it.
    auto registerRow = makeSettingsRow(kRegisterTag, "", true, registerLabel);
    registerCell_ = registerRow;
    registerLabel_ = registerLabel;

    auto country = makeSettingsRow(kCountryTag, "Country");
    currentCountry_ = addSettingsDetail(*country, "settings.currentCountry");

    auto autoStartRow = makeSettingsRow(0, "Start with the last radio", false);
    auto autoStart = std::make_shared<ui::Switch>();
    autoStart->setTestId("settings.autoStartSwitch");
    autoStartRow->setAccessoryView(autoStart);
    autoStartSwitch_ = autoStart;
    auto equalizer = makeSettingsRow(kEqualizerTag, "Equalizer");
    equalizerKindLabel_ = addSettingsDetail(*equalizer, "settings.equalizerKindLabel");

    auto versionRow = makeSettingsRow(0, "Version", false);
    versionLabel_ = addSettingsDetail(*versionRow, "settings.versionLabel");

    // The titles are matched to the groups of rows_ by position alone, so both lists must keep the
    // same order and length. The country group stands at index 3, the place kCountrySection has to
    // name.
    sectionTitles_ = {ui::L("ORBELIN"), ui::L("TIMERS"), ui::L("ACCOUNT"),
                      ui::L("COUNTRY"), ui::L("PLAYER"), ui::L("ABOUT")};
    // rows_ holds the cells for the life of the page. The labels and controls kept as weak members
    // stay reachable through it, even while their rows are scrolled out of sight.
    rows_ = std::make_shared<ui::StaticTable>(std::vector<ui::StaticTable::Cells>{
        {promo, desktop},
        {sleepRow, alarm},
        {account, registerRow},
        {country},
        {autoStartRow, equalizer},
        {makeSettingsRow(kSuggestRadioTag, "Suggest a radio"), makeSettingsRow(kOtherAppsTag, "Other apps"),
         makeSettingsRow(kFAQTag, "FAQ"), makeSettingsRow(kTermsTag, "Terms and conditions"),
         makeSettingsRow(kPrivacyPolicyTag, "Privacy policy"),
         makeSettingsRow(kTutorialTag, "Watch the tutorial again"), versionRow}});
    setView(table);
}

void ZKISettingsTableTableViewController::viewDidLoad() {
    // The handlers below are stored in objects this page holds, so they capture it weakly; a
    // strong capture would form a cycle and the page would never be freed.
    const auto weak = platform::weakFrom(this);
    tableView_->setDataSource(platform::WeakDelegate<ui::TableViewDataSource>(platform::sharedFrom(this)));
    tableView_->setDelegate(platform::WeakDelegate<ui::TableViewDelegate>(platform::sharedFrom(this)));

    if (auto label = versionLabel_.lock())
        label->setText(ui::Bundle::infoValue("CFBundleShortVersionString").value_or(""));
    updateAlarmState();
    // The stored choice is shown before the handler is attached, so that showing it cannot start
    // or cancel a timer.
    updateSleepSegmented();
    if (auto sleep = sleepSegmentedControl_.lock()) {
        sleep->addTarget(ui::ValueChanged, [weak](ui::Control& sender) {
            if (auto screen = weak.lock())
                screen->sleepValueChanged(static_cast<ZKISleepSegmentedControl&>(sender));
        });
    }
    showCurrentCountry();
    if (auto autoStart = autoStartSwitch_.lock()) {
        // Set before the handler is added, for otherwise filling in the stored value could be
        // saved and reported as a change by the user.
        autoStart->setOn(ZKUDefaults::autoStartWithLastRadio());
        autoStart->addTarget(ui::ValueChanged, [weak](ui::Control& sender) {
            if (auto screen = weak.lock()) screen->autoStartWithLastRadio(static_cast<ui::Switch&>(sender));
        });
    }
    updateEqualizer();
    // These two observers are made once and are not dropped when the page disappears, so a login
    // or a sleep stop is also shown on a page that is covered.
    auto& center = platform::NotificationCenter::defaultCenter();
    loginObserver_ = center.addObserver(ZKULoginManager::kLoginChangeNotification, [weak](const auto&) {
        if (auto screen = weak.lock()) screen->updateAccountSettings();
    });
    sleepObserver_ = center.addObserver(kSleepTimeDidChangeNotification, [weak](const auto&) {
        if (auto screen = weak.lock()) screen->updateSleepSegmented();
    });
    tableView_->reloadData();
}

// Rereads what may have changed while the page was away. The alarm and equalizer rows are not
// among these; their sheets call back instead.
void ZKISettingsTableTableViewController::viewWillAppear(bool) {
    updateSleepSegmented();
    updateAccountSettings();
    showCurrentCountry();
    updateRegisteCell();
    // The only writer of the country key posts this notification.
    countryObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZKUDefaults::kDefaultCountryDidChangeNotification, [weak = platform::weakFrom(this)](const auto&) {
            if (auto screen = weak.lock()) screen->showCurrentCountry();
        });
}

void ZKISettingsTableTableViewController::viewWillDisappear(bool) {
    // The country is watched only between appearing and disappearing. A change missed in between
    // is picked up by showCurrentCountry on the next appearance, before the new observer is made.
    countryObserver_.reset();
}

void ZKISettingsTableTableViewController::showCurrentCountry() {
    if (auto label = currentCountry_.lock()) label->setText(ZKUDefaults::currentCountry()->name.value_or(""));
}

// ---- Rows -------------------------------------------------------------------------------------

void ZKISettingsTableTableViewController::updateAccountSettings() {
    // The text names what a tap will do, not the present state: a signed-in user reads "Log out",
    // and openLoginPopUp then asks for confirmation.
    if (auto label = accountStatusLabel_.lock())
        label->setText(ui::L(ZKULoginManager::isLogged() ? "Log out" : "Log in"));
    updateRegisteCell();
}

void ZKISettingsTableTableViewController::updateRegisteCell() {
    const bool signedIn = ZKULoginManager::isLogged();
    // This flag is what blocks the row, since shouldHighlightRow reads it; the grey text below
    // only shows it.
    if (auto cell = registerCell_.lock()) cell->setUserInteractionEnabled(!signedIn);
    if (auto label = registerLabel_.lock()) label->setTextColor(signedIn ? lightGray() : ui::Color::black());
}

void ZKISettingsTableTableViewController::updateEqualizer() {
    auto label = equalizerKindLabel_.lock();
    if (!label) return;
    const auto& presets = ZKXAudioSettingsManager::getInstance().getPresets();
    // With 5 presets, indices 0 to 4 give a name, while -1 and 5 leave the label empty. The sign
    // is tested before the cast, so a negative index never becomes a huge unsigned one.
    const auto index = ZKUDefaults::getCurrentEQPresent();
    // The equaliser stores only indices of the list; anything else names no preset.
    label->setText(index >= 0 && index < static_cast<std::int64_t>(presets.size())
                       ? ui::L(presets[static_cast<std::size_t>(index)].name)
                       : std::string());
}

void ZKISettingsTableTableViewController::updateAlarmState() {
    auto label = alarmState_.lock();
    if (!label) return;
    const auto alarm = ZKIAlarmManager::currentAlarm();
    // A missing alarm and one that is switched off look the same here.
    if (!alarm || !alarm->isActive()) {
        label->setText(ui::L("Off"));
        return;
    }
    // The text is the alarm's time, an arrow and its repeat days; an alarm without repeat days
    // passes an empty string to the menu's formatter.
    label->setText(
        ui::format("%@ → %@", {ZKIAlarmDetailTableViewController::getTimeString(alarm->date()),
                               ZKIAlarmRepeatMenu().getStringLable(alarm->repeatDays.value_or(""))}));
}

void ZKISettingsTableTableViewController::updateSleepSegmented() {
    if (auto sleep = sleepSegmentedControl_.lock()) {
        const auto stored = ZKUDefaults::sleepTime();
        // Any negative stored value means that no timer is set and becomes -1, which leaves no
        // segment selected.
        sleep->setSelectedSegmentIndex(stored < 0 ? -1 : static_cast<int>(stored));
    }
}

// ---- Sleep timer ------------------------------------------------------------------------------

std::int64_t ZKISettingsTableTableViewController::timeIntervalSinceNow(int index) {
    // Index 0 has no case of its own: it takes the default of 900 seconds, as does any index
    // outside the three segments.
    switch (index) {
        case 1:
            return 1800;
        case 2:
            return 3600;
        default:
            return 900;
    }
}

void ZKISettingsTableTableViewController::sleepValueChanged(ZKISleepSegmentedControl& control) {
    // The index is copied before anything else, because cancelling posts a change whose observer
    // clears the control's selection.
    const int selected = control.selectedSegmentIndex();
    const auto stored = ZKUDefaults::sleepTime();
    // Choosing the segment that is already stored switches the timer off. With 1 stored, choosing
    // 1 cancels, while choosing 2 replaces it with a stop in 3600 seconds; with -1 stored, any
    // choice starts a timer.
    if (stored < 0 || selected != stored) {
        createSleep(selected);
    } else {
        cancelSleep();
    }
    // Brings the control back in line with the stored choice, whichever branch ran.
    updateSleepSegmented();
}

void ZKISettingsTableTableViewController::createSleep(int index) {
    // The earlier stop goes first, so that two cannot be pending at once. Moving from segment 0 to
    // 2 therefore stores -1 and then 2, and posts the change twice.
    cancelSleep();
    // The stop keeps this page until it comes or is cancelled.
    PendingSleepStop::sharedInstance().schedule(
        std::chrono::seconds(timeIntervalSinceNow(index)),
        [screen = platform::sharedFrom(this)] { screen->stopRadio(); });
    // Stored only after the stop is scheduled; storing it before cancelSleep would lose it, since
    // that writes -1.
    storeSleepTime(index);
}

void ZKISettingsTableTableViewController::cancelSleep() {
    // The pending stop and the stored choice are cleared together. Clearing only the choice would
    // leave a radio that still stops although the page shows no timer.
    PendingSleepStop::sharedInstance().cancel();
    storeSleepTime(-1);
}

void ZKISettingsTableTableViewController::stopRadio() {
    ZKIFeebackManager::sendReportSleepTime();
    ZKUSoundManager::sharedInstance()->stopCurrentPlayingObject();
    // The stop has just come, so there is none left to cancel, only the choice to clear. Left in
    // place, it would show a timer that no longer runs, and choosing that segment again would
    // cancel instead of starting one.
    storeSleepTime(-1);
    updateSleepSegmented();
}

void ZKISettingsTableTableViewController::storeSleepTime(std::int64_t choice) {
    // The value is written before the post, because the observers read it from the defaults and
    // not from the notification.
    ZKUDefaults::setSleepTime(choice);
    platform::NotificationCenter::defaultCenter().post(kSleepTimeDidChangeNotification);
}

void ZKISettingsTableTableViewController::autoStartWithLastRadio(ui::Switch& sender) {
    ZKUDefaults::setAutoStartWithLastRadio(sender.isOn());
    ZKIFeebackManager::sendReportSettingsPlayAuto(sender.isOn());
}

// ---- Row actions ------------------------------------------------------------------------------

void ZKISettingsTableTableViewController::openWebPage(const std::string& nibName, const std::string& url) {
    ZKIWebviewViewController::openCustomFormViewControllerWithNibName(nibName, url);
}

void ZKISettingsTableTableViewController::openLoginPopUp() {
    if (!ZKULoginManager::isLogged()) {
        ZKILoginOrRegisterViewController::presentLoginPanel(platform::sharedFrom(this));
        return;
    }
    // "Yes" is given in the place of the cancel button, which has index 0, and "No" comes after
    // it. The dismissal handler relies on this order, so swapping the titles would log out on
    // "No".
    auto alert = std::make_shared<ui::AlertView>(
        ui::L("Log out"), ui::L("Are you sure you want to logout?"),
        platform::WeakDelegate<ui::AlertViewDelegate>(platform::sharedFrom(this)), ui::L("Yes"),
        std::vector{ui::L("No")});
    alert->setTag(kLogoutConfirmationTag);
    alert->show();
}

void ZKISettingsTableTableViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert,
                                                                             int index) {
    // The notification alert of openAlarmPopUp has this same delegate but is given no tag, so the
    // tag is what keeps its "Ok", also index 0, from logging the user out.
    if (alert.tag() != kLogoutConfirmationTag || index != 0) return;
    const auto& social = sdk::Sdks::shared()->social;
    // The social session is ended only if it has a token; the application's own logout follows in
    // either case. The account rows are not touched here but by the login observer.
    if (social->currentAccessToken()) social->logOut();
    ZKULoginManager::sharedInstance()->logoutUser();
}

void ZKISettingsTableTableViewController::openRegisterPopUp() {
    ZKIRegisterViewController::presentRegisterPanel();
}

void ZKISettingsTableTableViewController::openAlarmPopUp() {
    // Up to iOS 7.1 the permission is not checked at all. On later systems a user who has not
    // allowed notifications gets the explanation and the alarm sheet stays closed.
    if (Version::isIOSVersionGreaterThaniOS7_1() && !notificationsAllowed()) {
        std::make_shared<ui::AlertView>(
            ui::L("Error"),
            ui::L("To use this feature you have to allow this application send Notifications (Settings - "
                  "Notification)"),
            platform::WeakDelegate<ui::AlertViewDelegate>(platform::sharedFrom(this)), ui::L("Ok"))
            ->show();
        return;
    }
    // viewWillAppear does not reread the alarm, so this callback is what refreshes the row. It
    // does nothing if the page has gone by then.
    ZKIAlarmViewController::openCustomFormSheet([weak = platform::weakFrom(this)] {
        if (auto screen = weak.lock()) screen->updateAlarmState();
    });
}

void ZKISettingsTableTableViewController::openEqualizer() {
    // The preset's name is likewise refreshed only through this callback once the page is loaded.
    ZKIAudioEqualizerViewController::openPopupWithDismissCompletionHandler([weak = platform::weakFrom(this)] {
        if (auto screen = weak.lock()) screen->updateEqualizer();
    });
}

void ZKISettingsTableTableViewController::openCountryPopUp() {
    // No callback is needed here: the new country reaches the row through the notification
    // observed since viewWillAppear.
    ZKICountrySelectionViewController::presentPanel();
}

void ZKISettingsTableTableViewController::openSuggestNewRadioPopUp() {
    ZKISuggestNewRadio::presentPanel();
}

void ZKISettingsTableTableViewController::openOtherApps() {
    openWebPage(ZKIWebviewViewController::kPageNibName, productSite("more_apps"));
}

void ZKISettingsTableTableViewController::openFAQ() {
    const auto faq = productSite("faq");
    // The locale is escaped since it becomes part of a query: pt_BR gives "?os=ios&locale=pt_BR"
    // after the configured address. That address must not bring a query of its own, because the
    // "?" is added here.
    const auto address =
        ui::format("%@?os=ios&locale=%@", {faq, platform::URL::urlencode(ZKIDeviceInfo::currentLocale())});
    // The emptiness of the base is tested, not that of the result, which would still hold the
    // query and look like an address.
    openWebPage(ZKIWebviewViewController::kContactNibName, faq.empty() ? std::string() : address);
}

void ZKISettingsTableTableViewController::openTermsAndConditions() {
    openWebPage(ZKIWebviewViewController::kPageNibName, productSite("terms"));
}

void ZKISettingsTableTableViewController::openPrivacyPolicy() {
    openWebPage(ZKIWebviewViewController::kPageNibName, productSite("privacy_policy"));
}

void ZKISettingsTableTableViewController::openPromoPackages() {
    openWebPage(ZKIWebviewViewController::kPageNibName, productSite("promo_packages"));
}

std::string ZKISettingsTableTableViewController::emailBody() {
    return ui::L("get_for_desktop_email");
}

std::string ZKISettingsTableTableViewController::desktopMailAddress() {
    // Subject and body are escaped one by one before they are joined, so the "?", "&" and "=" that
    // separate the fields stay as they are.
    return ui::format(
        "mailto:%@?%@&%@",
        {platform::percentEscapedForAddress(""),
         ui::format("SUBJECT=%@", {platform::percentEscapedForAddress(ui::L("get_for_desktop"))}),
         ui::format("BODY=%@", {platform::percentEscapedForAddress(emailBody())})});
}

void ZKISettingsTableTableViewController::openGetOrbelinToDesktop() {
    if (const auto application = ui::Application::shared()) application->openURL(desktopMailAddress());
}

void ZKISettingsTableTableViewController::openTutorial() {
    // Both storyboards have to offer the tutorial under the same scene identifier, as only the
    // board depends on the device.
    const auto board = ui::Storyboard::named(Version::isIpad() ? "Main_iPad" : "Main_iPhone");
    present(board->instantiate(ZKIOnBoardingViewController::kSceneIdentifier), true);
}

// ---- Table ------------------------------------------------------------------------------------

int ZKISettingsTableTableViewController::numberOfSections(ui::TableView& table) {
    // The three data source methods pass straight through to rows_, so the table may ask only
    // after loadView has created it.
    return rows_->numberOfSections(table);
}

int ZKISettingsTableTableViewController::numberOfRows(ui::TableView& table, int section) {
    return rows_->numberOfRows(table, section);
}

std::shared_ptr<ui::TableViewCell> ZKISettingsTableTableViewController::cellForRow(ui::TableView& table,
                                                                                   ui::IndexPath indexPath) {
    return rows_->cellForRow(table, indexPath);
}

std::shared_ptr<ui::View> ZKISettingsTableTableViewController::viewForHeader(ui::TableView& table,
                                                                             int section) {
    // In China the country group is collapsed, not removed: this empty header, the zero heights
    // below and the hidden cell in willDisplayCell work together. The section keeps its index, so
    // the titles and rows after it need no shifting.
    if (section == kCountrySection && ZKIDeviceInfo::currentCountryIsChina())
        return std::make_shared<ui::Label>(ui::Rect{0, 0, 0, 0});
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, table.bounds().size.width, kHeaderHeight});
    // One branch is a temporary, so the conditional yields a string of its own, which the
    // reference keeps alive to the end of the method. A section without a title gets an empty one.
    const auto& title = section >= 0 && section < static_cast<int>(sectionTitles_.size())
                            ? sectionTitles_[static_cast<std::size_t>(section)]
                            : std::string();
    auto label = LabelStyle{kQuicksandBold, 16, OrbelinColors::mainGrayColor()}.make<ZKIQuickSandBoldLabel>(
        "settings.header." + std::to_string(section), title);
    // In a table 320 points wide the label is 300 wide. It runs from 20 to 320, or from 0 to 300
    // in a right-to-left layout, which leaves the gap on the side where reading starts.
    label->setFrame({Version::isRTL() ? 0.0 : 20.0, 8, table.bounds().size.width - 20, 20});
    // The table may not have its final width yet: the label keeps to the header's width minus 20.
    label->setAutoresizingMask(ui::FlexibleWidth);
    header->addSubview(label);
    return header;
}

double ZKISettingsTableTableViewController::heightForHeader(ui::TableView&, int section) {
    return section == kCountrySection && ZKIDeviceInfo::currentCountryIsChina() ? 0 : kHeaderHeight;
}

double ZKISettingsTableTableViewController::heightForRow(ui::TableView&, ui::IndexPath indexPath) {
    // This has to agree with heightForHeader: if only one of them gave 0, an empty row or a title
    // without a row would remain.
    const bool countryRow = indexPath.section == kCountrySection && indexPath.row == 0;
    return countryRow && ZKIDeviceInfo::currentCountryIsChina() ? 0 : kRowHeight;
}

bool ZKISettingsTableTableViewController::shouldHighlightRow(ui::TableView& table, ui::IndexPath indexPath) {
    // A row that takes no touches (the register row while signed in) is not chosen either.
    return rows_->cellForRow(table, indexPath)->isUserInteractionEnabled();
}

void ZKISettingsTableTableViewController::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    // Deselected first, so that the row is not left marked when the user comes back from what it
    // opened.
    table.deselectRow(indexPath, true);
    using Action = void (ZKISettingsTableTableViewController::*)();
    // The table is built on the first tap and shared by all instances, which works because it
    // holds member pointers and no object. A new row needs its tag both here and in loadView.
    static const std::map<int, Action> kActions = {
        {kPromoPackagesTag, &ZKISettingsTableTableViewController::openPromoPackages},
        {kDesktopTag, &ZKISettingsTableTableViewController::openGetOrbelinToDesktop},
        {kAccountTag, &ZKISettingsTableTableViewController::openLoginPopUp},
        {kRegisterTag, &ZKISettingsTableTableViewController::openRegisterPopUp},
        {kAlarmTag, &ZKISettingsTableTableViewController::openAlarmPopUp},
        {kEqualizerTag, &ZKISettingsTableTableViewController::openEqualizer},
        {kCountryTag, &ZKISettingsTableTableViewController::openCountryPopUp},
        {kSuggestRadioTag, &ZKISettingsTableTableViewController::openSuggestNewRadioPopUp},
        {kOtherAppsTag, &ZKISettingsTableTableViewController::openOtherApps},
        {kFAQTag, &ZKISettingsTableTableViewController::openFAQ},
        {kTermsTag, &ZKISettingsTableTableViewController::openTermsAndConditions},
        {kPrivacyPolicyTag, &ZKISettingsTableTableViewController::openPrivacyPolicy},
        {kTutorialTag, &ZKISettingsTableTableViewController::openTutorial},
    };
    // A tag without an entry, such as the 0 of the version row, makes the tap do nothing.
    const auto action = kActions.find(rows_->cellForRow(table, indexPath)->tag());
    if (action != kActions.end()) (this->*action->second)();
}

void ZKISettingsTableTableViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                          ui::IndexPath) {
    // The flag is written both ways, so a country cell hidden earlier is shown again once the
    // device no longer counts as being in China.
    if (cell.tag() == kCountryTag) cell.setHidden(ZKIDeviceInfo::currentCountryIsChina());
}

bool ZKISettingsTableTableViewController::respondsToSelector(std::string_view selector) const {
    // Only the optional calls are listed, not the row count and the cells. A further optional
    // delegate method must be named here too, or a caller that asks first will skip it.
    return selector == "numberOfSectionsInTableView:" || selector == "tableView:viewForHeaderInSection:" ||
           selector == "tableView:heightForHeaderInSection:" ||
           selector == "tableView:heightForRowAtIndexPath:" ||
           selector == "tableView:shouldHighlightRowAtIndexPath:" ||
           selector == "tableView:didSelectRowAtIndexPath:" ||
           selector == "tableView:willDisplayCell:forRowAtIndexPath:" ||
           selector == "alertView:didDismissWithButtonIndex:";
}
