/*
 * Each reported page view raises a stored count, which is looked up in a table of exact counts; a
 * match whose action isn't yet stored as done becomes the tip. pageDidAppear() then asks the
 * delegate for the view to point at, and showTip() fills, places and shows the shared balloon and
 * starts the auto-hide timer. Counts and done actions live in the settings store, while the
 * current tip and whether it shows live in the manager.
 */
#include "app/tips/ZKITutorialManager.h"

#include <nlohmann/json.hpp>

#include "app/tips/BTBalloon.h"
#include "kit/OrbelinColors.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/resources/Appearance.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"

namespace {

using json = nlohmann::json;

constexpr double kTextSize = 18;

struct Tip {
    const char* action;
    const char* text;
};

// Indexed directly by tip kind, so the rows must stay in the order of ZKITutorialDelegate's
// values, with one row for each kind that isTip() accepts.
constexpr Tip kTips[] = {
    {"ZKITutorialActionMenu_Podcast", "tutorial_main_podcast"},
    {"ZKITutorialActionMenu_Tops", "tutorial_main_tops"},
    {"ZKITutorialActionMenu_Favorites", "tutorial_main_favorites"},
    {"ZKITutorialActionMenu_Settings", "tutorial_main_settings"},
    {"ZKITutorialActionMain_Search", "tutorial_main_search"},
    {"ZKITutorialActionMain_FavoriteButton", "tutorial_main_favoriteButton"},
    {"ZKITutorialActionMain_Menu", "tutorial_main_menu"},
};

// The tip of a page at an exact view count. The main page's sixth view is the menu button's tip,
// or the settings' once the menu button has been used (tipForPage).
struct Showing {
    int page;
    int count;
    int tip;
};

// Counts match exactly and are kept per page: the main page's 7th view shows nothing, and a tip
// missed at its count isn't caught up at the next view.
constexpr Showing kShowings[] = {
    {ZKITutorialManager::kPageMain, 6, ZKITutorialDelegate::kTipMenuButton},
    {ZKITutorialManager::kPageMain, 9, ZKITutorialDelegate::kTipSearch},
    {ZKITutorialManager::kPageMain, 10, ZKITutorialDelegate::kTipFavorites},
    {ZKITutorialManager::kPageMain, 12, ZKITutorialDelegate::kTipFavoriteButton},
    {ZKITutorialManager::kPageMain, 13, ZKITutorialDelegate::kTipPodcasts},
    {ZKITutorialManager::kPageMain, 16, ZKITutorialDelegate::kTipCharts},
    {ZKITutorialManager::kPageMenu, 6, ZKITutorialDelegate::kTipSettings},
    {ZKITutorialManager::kPageMenu, 10, ZKITutorialDelegate::kTipFavorites},
    {ZKITutorialManager::kPageMenu, 13, ZKITutorialDelegate::kTipPodcasts},
    {ZKITutorialManager::kPageMenu, 16, ZKITutorialDelegate::kTipCharts},
};

bool isTip(int tip) {
    return tip >= ZKITutorialDelegate::kTipPodcasts && tip < ZKITutorialDelegate::kTipNone;
}

platform::SettingsStore& store() {
    return platform::SettingsStore::standard();
}

// The stored dictionary, or an empty one when none (or something else) is stored.
json dictionary(const std::optional<json>& stored) {
    // A stored value of another type reads as empty, so the next write replaces it with a proper
    // dictionary.
    return stored && stored->is_object() ? *stored : json::object();
}

}  // namespace

ZKITutorialManager::ZKITutorialManager() {
    // A balloon reads these defaults when it is made. This class first asks for the shared one in
    // showTip(), after they are set.
    ui::Appearance::setColor(BTBalloon::kBalloonBackgroundColorKey, OrbelinColors::tutorialBackgroundColor());
    ui::Appearance::setFont(BTBalloon::kTextFontKey, {"OpenSans-Regular", kTextSize});
    ui::Appearance::setColor(BTBalloon::kTextColorKey, ui::Color::white());
}

ZKITutorialManager::~ZKITutorialManager() {
    autoHide_.cancel();
}

std::shared_ptr<ZKITutorialManager> ZKITutorialManager::sharedInstance() {
    return platform::SharedInstance<ZKITutorialManager>::get(
        [] { return std::make_shared<ZKITutorialManager>(); });
}

const char* ZKITutorialManager::actionKey(int tip) {
    // The range check keeps kTipNone and other values outside the table from indexing it.
    return isTip(tip) ? kTips[tip].action : "";
}

const char* ZKITutorialManager::textKey(int tip) {
    return isTip(tip) ? kTips[tip].text : "";
}

const char* ZKITutorialManager::pageKey(int page) {
    switch (page) {
        case kPageMain:
            return "ZKITutorialPageMain";
        case kPageMenu:
            return "ZKITutorialPageMenu";
        default:
            return "";
    }
}

void ZKITutorialManager::pageDidAppear(int page, const std::shared_ptr<ZKITutorialDelegate>& delegate) {
    delegate_ = delegate;
    const int tip = tipForPage(page);
    // The view is already counted here, so a missing delegate or anchor uses up that count's tip.
    if (tip == ZKITutorialDelegate::kTipNone || !delegate) return;
    if (const auto anchor = delegate->viewForAnchor(tip)) showTip(tip, *anchor);
}

int ZKITutorialManager::tipForPage(int page) {
    if (page != kPageMain && page != kPageMenu) return ZKITutorialDelegate::kTipNone;
    const std::string key = pageKey(page);
    auto counts = dictionary(store().dictionaryForKey(kNumViewsForPageKey));
    // A missing or non-numeric count reads as 0, making this view number 1. The conditional yields
    // a copy, so the assignment to counts below doesn't change it.
    const auto& stored = counts.contains(key) ? counts[key] : json();
    const std::int64_t count = (stored.is_number() ? stored.get<std::int64_t>() : 0) + 1;
    counts[key] = count;
    store().setObject(kNumViewsForPageKey, counts);

    for (const auto& showing : kShowings) {
        if (showing.page != page || showing.count != count) continue;
        // With the menu button already used, the main page's sixth view offers the settings tip
        // instead, which is itself dropped if that action is done too.
        if (showing.tip == ZKITutorialDelegate::kTipMenuButton && isActionDone(showing.tip))
            return unlessDone(ZKITutorialDelegate::kTipSettings);
        return unlessDone(showing.tip);
    }
    return ZKITutorialDelegate::kTipNone;
}

void ZKITutorialManager::actionDone(int action) {
    if (!isTip(action)) return;
    // actionType_ keeps its value after a tip is hidden and starts at 0, so this can match with
    // nothing on screen; hideWithAnimation() then leaves the balloon alone.
    if (action == actionType_) hideWithAnimation(true);
    auto actions = dictionary(store().dictionaryForKey(kActionsKey));
    actions[actionKey(action)] = true;
    store().setObject(kActionsKey, actions);
}

void ZKITutorialManager::hideWithAnimation(bool animated) {
    // Cancelled before the early return, so no timer outlives this call, whether or not a tip
    // shows.
    autoHide_.cancel();
    if (!isShowing_) return;
    BTBalloon::sharedInstance()->hideWithAnimation(animated);
    isShowing_ = false;
}

void ZKITutorialManager::showTip(int tip, const ui::View& anchor) {
    actionType_ = tip;
    const auto text = ui::L(textKey(tip));
    const auto image = ui::ImageCatalog::named(kTipImageName);
    // Also stops the previous tip's timer: with one tip at 0 s and another at 8 s, the second
    // stays until 18 s instead of vanishing at 10 s.
    hideWithAnimation(false);
    const auto balloon = BTBalloon::sharedInstance();
    // The text and image set the balloon's height, which anchorToView() needs to choose between
    // below and above the view, so this comes first.
    balloon->updateTitle(text, image);
    balloon->anchorToView(anchor);
    balloon->showWithAnimation(true);
    isShowing_ = true;
    // The weak capture keeps a pending hide from prolonging the manager's life. It needs a manager
    // owned by a shared_ptr, as sharedInstance() makes it; otherwise the lock fails and the tip
    // isn't hidden automatically.
    autoHide_ = platform::Queue::main().after(platform::Clock::fromSeconds(kAutoHideDelay),
                                              [weak = weak_from_this()] {
                                                  if (auto self = weak.lock()) self->hideWithAnimation(true);
                                              });
}

bool ZKITutorialManager::isActionDone(int action) {
    const auto actions = dictionary(store().dictionaryForKey(kActionsKey));
    const auto found = actions.find(actionKey(action));
    if (found == actions.end()) return false;
    // actionDone() writes true, but a non-zero number also counts as done: 1 is done, 0 is not,
    // and neither is a string.
    return found->is_boolean() ? found->get<bool>() : found->is_number() && found->get<double>() != 0;
}

int ZKITutorialManager::unlessDone(int tip) {
    return isActionDone(tip) ? ZKITutorialDelegate::kTipNone : tip;
}
