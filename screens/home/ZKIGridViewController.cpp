/*
 * Runs the home screen's tab pager: makes one page for each tab model and answers the pager's
 * questions as its delegate and data source. tabModels_ and pages_ run in parallel, the same index
 * meaning the same tab, and reloadHomeContent() replaces both from the cached list. The cached
 * tabs are shown first; requestInfo() then downloads a newer list if the last one is old enough,
 * stores it and reloads from the cache. The chosen tab and the current state are kept in the
 * defaults, where later reloads read them. The phone and tablet classes supply the kind of page
 * and the style.
 */
#include "screens/home/ZKIGridViewController.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ads/CacheManager.h"
#include "kit/OrbelinColors.h"
#include "kit/QuicksandTypeface.h"
#include "platform/Log.h"
#include "platform/SharedFrom.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/runloop/Clock.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/TextMetrics.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceServicesManager.h"

namespace {

// The look both idioms share: bold grey titles, the unselected ones faded, a red indicator.
void applyTabStyle(ui::TabPagerViewController& pager, double titleSize) {
    const ui::Font font{kQuicksandBold, titleSize};
    pager.setStyleAttribute("tabTitleFont", font);
    pager.setStyleAttribute("selectedTabTitleFont", font);
    pager.setStyleAttribute("tabTitleColor", OrbelinColors::mainGrayColor());
    pager.setStyleAttribute("selectedTabTitleColor", OrbelinColors::mainGrayColor());
    pager.setStyleAttribute("tabTitleAlpha", 0.6);
    pager.setStyleAttribute("indicatorColor", OrbelinColors::mainRedColor());
}

}  // namespace

void ZKIGridViewController::registerScenes(const std::string& storyboard) {
    // Any other storyboard name gets the phone's class. Both use the same identifier, so a caller
    // can ask for the scene without knowing the idiom.
    if (storyboard == "Main_iPad") {
        ui::Storyboard::registerControllerScene<ZKIGridViewController_iPad>(storyboard, kSceneIdentifier);
    } else {
        ui::Storyboard::registerControllerScene<ZKIGridViewController_iPhone>(storyboard, kSceneIdentifier);
    }
}

void ZKIGridViewController::viewDidLoad() {
    ui::TabPagerViewController::viewDidLoad();
    view()->setTestId("home");
    applyStyle();
    // The notification centre holds the observer blocks, so a strong pointer in them would keep
    // this screen alive for as long as they are registered.
    const auto weak = platform::weakFrom(this);
    setDelegate(weak.lock());
    // Shows the cached tabs at once, so the screen does not wait for the download that
    // requestInfo() may start below.
    reloadHomeContent();
    auto& center = platform::NotificationCenter::defaultCenter();
    activeObserver_ = center.addObserver(platform::kApplicationDidBecomeActiveNotification,
                                         [weak](const platform::Notification&) {
                                             if (auto self = weak.lock()) self->requestInfo();
                                         });
    countryObserver_ = center.addObserver(ZKUDefaults::kDefaultCountryDidChangeNotification,
                                          [weak](const platform::Notification&) {
                                              if (auto self = weak.lock()) self->defaultCountryDidChange();
                                          });
    locationObserver_ = center.addObserver(ZKXLocationManager::kLocationDidChangeNotification,
                                           [weak](const platform::Notification&) {
                                               if (auto self = weak.lock()) self->locationDidChange();
                                           });
    // An activation that came before the observer was added is not repeated, so the first request
    // is made here.
    requestInfo();
}

void ZKIGridViewController::viewWillAppear(bool animated) {
    ui::TabPagerViewController::viewWillAppear(animated);
    // The titles may have changed while another screen was shown.
    reloadTabs();
}

// ---- The tab list -----------------------------------------------------------------------------

void ZKIGridViewController::requestInfo() {
    // Two limits apply: lastHomeRequest_ spaces the attempts, and the stored timestamp spaces the
    // successful downloads.
    const double now = platform::Clock::current()->wallSecondsSince1970();
    if (now - lastHomeRequest_ <= kRequestInterval) return;
    // Set before the second limit is checked, so a call that stops there, or a download that
    // fails, also counts as an attempt.
    lastHomeRequest_ = now;
    // Whole seconds, as the time was always read.
    const double downloaded = std::trunc(ZKUDefaults::getTabModelRequestTimestamp().value_or(0));
    // With no stored timestamp the last download counts as made in 1970, so the age is the whole
    // time since then.
    if (now - downloaded <= kDownloadInterval) return;
    const auto weak = platform::weakFrom(this);
    ZKUDeviceServicesManager::sharedInstance()->requestHomeTabs([weak](const nlohmann::json& tabs) {
        // A list the cache refuses would be lost at the next start: the next activation asks again.
        if (const auto error = CacheManager::setTabModelsInfo(tabs)) {
            platform::log("ZKIGridViewController: the home tabs were not kept: %s", error->c_str());
            return;
        }
        // Written only once the cache has taken the list, and even if the screen is gone by then,
        // because neither the list nor the timestamp depends on it.
        ZKUDefaults::setTabModelRequestTimestamp(platform::Clock::current()->wallSecondsSince1970());
        if (auto self = weak.lock()) self->reloadHomeContent();
    });
}

void ZKIGridViewController::reloadHomeContent() {
    tabModels_ = ZKIGridTabModel::modelsFromTabsInfo(CacheManager::getTabModelsInfo());
    std::vector<Page> pages;
    const auto weak = platform::weakFrom(this);
    for (const auto& model : tabModels_) {
        auto page = tabListCollectionViewControllerWithModel(model);
        page->setDelegate(weak.lock());
        page->setMainDelegate(mainDelegate_.lock());
        pages.push_back(std::move(page));
    }
    // Both lists have to be complete before the data source is set, because the pager's questions
    // are answered from them by index.
    pages_ = std::move(pages);
    setDataSource(weak.lock());
}

int ZKIGridViewController::getIndexByKey(const std::optional<std::string>& key) const {
    // With the keys RECENTS and NEAR_ME, "NEAR_ME" gives 1 and an unknown key gives 0, the first
    // tab. An absent key matches the first model that has none. The result is also 0 when there
    // are no tabs, so it is not proof that a page exists.
    for (std::size_t i = 0; i < tabModels_.size(); ++i)
        if (tabModels_[i]->key() == key) return static_cast<int>(i);
    return 0;
}

void ZKIGridViewController::updateCollectionView(bool (*isOfClass)(const ZKIGridTabModel&)) {
    // The lengths can differ while reloadHomeContent() has replaced the models but not yet the
    // pages; an index would then pair a model with another tab's page.
    if (tabModels_.size() != pages_.size()) return;
    for (std::size_t i = 0; i < tabModels_.size(); ++i) {
        if (isOfClass(*tabModels_[i])) {
            // Only the first tab that matches is reloaded, even if the list names the same kind
            // twice.
            pages_[i]->reloadContent();
            return;
        }
    }
}

// ---- The current state ------------------------------------------------------------------------

void ZKIGridViewController::setupCurrentStateWithAlwaysReload(bool alwaysReload) {
    const auto country = ZKUDefaults::currentCountry();
    if (!country->use_states) {
        // In a country without states, a stored state is cleared and the top tab reloaded whatever
        // `alwaysReload` says. Called again with false, this does nothing, since no state is left
        // to clear.
        if (ZKUDefaults::currentStateId()) {
            ZKUDefaults::setCurrentStateId(std::nullopt);
            reloadCountryTop();
        } else if (alwaysReload) {
            reloadCountryTop();
        }
        return;
    }
    const auto& location = ZKXLocationManager::sharedManager();
    // Without a position no state can be looked up, so the stored one stays as it is.
    if (!location.locationInfoIsReady()) {
        if (alwaysReload) reloadCountryTop();
        return;
    }
    const auto weak = platform::weakFrom(this);
    // The country is read before the query and carried into the callback, so the answer is judged
    // against the country it was asked for. `alwaysReload` plays no part here: each answer reloads
    // the top tab.
    ZKXDataProvider::stateNearTo(
        location.latitude(), location.longitude(),
        [weak, countryId = country->countryID](const std::shared_ptr<ENTState>& state) {
            // A state already stored and found again stays: the top tab shows it again.
            const bool ofCountry = state->objectID && state->countryID == countryId;
            // Near a border the closest state may lie in another country; none is stored then, and
            // the top tab shows the country's list. Storing comes before the reload because the
            // tab's model reads the state from the defaults when it is asked for content.
            ZKUDefaults::setCurrentStateId(ofCountry ? state->objectID : std::nullopt);
            if (auto self = weak.lock()) self->reloadCountryTop();
        });
}

// ---- Pages and delegates ----------------------------------------------------------------------

void ZKIGridViewController::setMainDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate) {
    // Kept as well as passed on, because reloadHomeContent() gives it to the pages it makes later.
    mainDelegate_ = delegate;
    for (const auto& page : pages_) page->setMainDelegate(delegate);
}

void ZKIGridViewController::openPodcastEpisodesList(const std::shared_ptr<ENTPodcast>& podcast) {
    mainDelegate_.callOptional(
        "openListPodcastEpisodes:", &ZKIMainViewControllerProtocol::openListPodcastEpisodes, podcast);
}

int ZKIGridViewController::numberOfTabs(ui::TabPagerViewController&) {
    return static_cast<int>(tabModels_.size());
}

std::string ZKIGridViewController::titleForTab(ui::TabPagerViewController&, int index) {
    return tabModels_.at(static_cast<std::size_t>(index))->tabTitle();
}

std::shared_ptr<ui::ViewController> ZKIGridViewController::pageAt(ui::TabPagerViewController&, int index) {
    // Hands out the page made with the models, so asking again for the same index gives the same
    // page until the next reloadHomeContent().
    return pages_.at(static_cast<std::size_t>(index));
}

int ZKIGridViewController::defaultPage(ui::TabPagerViewController&) {
    // The key is stored and not the index, so the tab last shown is found again after a new list
    // has moved it.
    return getIndexByKey(ZKUDefaults::getTabModelKey());
}

void ZKIGridViewController::didScrollToPage(ui::TabPagerViewController&, int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    // A tab without a key leaves the stored one unchanged.
    if (const auto& key = pages_[static_cast<std::size_t>(index)]->tabModel()->key())
        ZKUDefaults::setTabModelKey(*key);
}

bool ZKIGridViewController::respondsToSelector(std::string_view selector) const {
    // These are the optional methods implemented above, defaultPage() and didScrollToPage();
    // without its name here, one would look missing to a caller that asks first.
    return selector == "defaultPageIndexForTabPager:" || selector == "tabPager:didScrollToPage:";
}

// ---- Phone and tablet -------------------------------------------------------------------------

ZKIGridViewController::Page ZKIGridViewController_iPhone::tabListCollectionViewControllerWithModel(
    const std::shared_ptr<ZKIGridTabModel>& model) {
    return std::make_shared<ZKITabListCollectionViewController_iPhone>(model);
}

void ZKIGridViewController_iPhone::applyStyle() {
    applyTabStyle(*this, 16);
}

ZKIGridViewController::Page ZKIGridViewController_iPad::tabListCollectionViewControllerWithModel(
    const std::shared_ptr<ZKIGridTabModel>& model) {
    return std::make_shared<ZKITabListCollectionViewController_iPad>(model);
}

void ZKIGridViewController_iPad::applyStyle() {
    applyTabStyle(*this, kTabTitleSize);
    setStyleAttribute("indicatorLineHeight", 5.0);
}

void ZKIGridViewController_iPad::viewDidLayoutSubviews() {
    ZKIGridViewController::viewDidLayoutSubviews();
    const double width = view()->bounds().size.width;
    const auto& titles = tabTitles();
    // Each tab takes an equal share of the bar, or what its title needs when that is more.
    const auto titlesFit = [&](double size) {
        // Since each tab counts for at least its share, the sum stays within the width only if no
        // title needs more than that. With a width of 800 and four tabs the share is 200; one
        // title needing 260 makes the sum 860, and the size does not fit. The minimum of 1 avoids
        // a division by zero when there are no tabs.
        const double share = width / static_cast<double>(std::max<std::size_t>(titles.size(), 1));
        double needed = 0;
        for (const auto& title : titles)
            needed +=
                std::max(share, ui::TextMetrics::width(title, {kQuicksandBold, size}) + 2 * kTabTitlePadding);
        return needed <= width;
    };
    // Starts from the full size on each layout, so the titles grow again when the view gets wider.
    // The loop ends at kSmallestTabTitleSize even if the titles still do not fit.
    double size = kTabTitleSize;
    while (size > kSmallestTabTitleSize && !titlesFit(size)) --size;
    // Applied only when the size changes, because setting the style on each pass could ask for
    // another layout every time.
    if (style().tabTitleFont.size != size) applyTabStyle(*this, size);
}
