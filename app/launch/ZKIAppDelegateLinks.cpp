// The application delegate's links and home-screen shortcuts (ZKIAppDelegate.h).
#include <cctype>
#include <climits>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/Url.h"
#include "app/launch/ZKIAppDelegate.h"
#include "app/launch/ZKIInterfaceManager.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "playback/ZKUSoundManager.h"

namespace {

// One home-screen shortcut. Its row in the table below is the index that typeForShortcut and its
// siblings take, that shortcutTypeFor returns and that performActionForShortItem switches on, so
// moving a row changes what a tap does.
struct Shortcut {
    const char* type;
    const char* title;
    const char* icon;
};
// The play-last item draws "shortcut_recents", the recents item "shortcut_last".
constexpr Shortcut kShortcuts[] = {
    {"com.orbelin.playlast", "Play last station", "shortcut_recents"},
    {"com.orbelin.favorites", "Favorites", "shortcut_favorites"},
    {"com.orbelin.recents", "Recents", "shortcut_last"},
    {"com.orbelin.search", "Search", "shortcut_search"},
};
// The loops over the table stop at this count. kNoShortcut is 4, the first index past the last
// row, so a fifth row would collide with it unless that constant moves too.
constexpr int kShortcutCount = static_cast<int>(std::size(kShortcuts));

// The single range check for an index: a negative one or one past the table gives null, which the
// callers turn into an empty optional. The row is static, so the pointer stays valid.
const Shortcut* shortcutAt(int index) {
    return index >= 0 && index < kShortcutCount ? &kShortcuts[index] : nullptr;
}

// The parts of a link that the rules read: its scheme and host in lower case, and its path's
// components as the platform lists them for an absolute path (the first is "/"); all empty for a
// text that is no address.
struct Link {
    std::string scheme;
    std::string host;
    std::vector<std::string> components;

    explicit Link(const std::string& text) {
        ZKX::Player::Url url(text);
        // The parts are filled one after another, so a parse error at a later one could leave
        // earlier ones set. The handler resets the whole object, and the rules see either a
        // complete link or an empty one.
        try {
            scheme = url.scheme();
            host = url.host();
            const auto& path = url.path();
            if (!path.empty() && path.front() == '/') components.emplace_back("/");
            // Empty pieces between slashes are dropped: "/radio//12/" gives "/", "radio" and "12".
            // The root takes index 0, so the first named component of an absolute path is at index
            // 1.
            for (std::size_t start = 0; start < path.size();) {
                auto end = path.find('/', start);
                if (end == std::string::npos) end = path.size();
                if (end > start) components.push_back(path.substr(start, end - start));
                start = end + 1;
            }
        } catch (const ZKX::Player::Url::parse_error&) {
            *this = Link();
        }
    }

private:
    Link() = default;
};

// The number of a component's leading digits, as a signed 64-bit number: blanks and one sign may come
// first, no digits give 0, and a number too large for 64 bits stops at its greatest value.
std::int64_t leadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t number = 0;
    constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // Tested before the multiplication, since signed overflow is undefined. After
        // 922337203685477580, a 7 still passes and gives exactly the greatest value; an 8 lowers
        // the limit to 922337203685477579, so the function returns the bound, the least value for
        // a negative number.
        if (number > (kMost - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : kMost;
        number = number * 10 + digit;
    }
    return negative ? -number : number;
}

}  // namespace

// ---- Links ------------------------------------------------------------------------------------

std::shared_ptr<ENTRadio> ZKIAppDelegate::radioForIdComponent(const std::string& component) {
    // Read as 64 bits so that the range test sees the whole number: 4294967301 is refused, though
    // its low 32 bits are 5. "12abc" reads as 12, and a component without leading digits asks the
    // catalogue for station 0.
    const auto id = leadingNumber(component);
    // A station's number is 32 bits: a larger id is of no station, not of the one its low bits name.
    if (id < INT32_MIN || id > INT32_MAX) return nullptr;
    return ZKXDataProvider::radioWithID(id);
}

std::shared_ptr<ENTRadio> ZKIAppDelegate::radioForRadioPath(const std::string& url) {
    const Link link(url);
    const auto& components = link.components;
    // "/radio/12" splits into three components with the id at index 2, "/radio/x/12" into four
    // with the id at index 3. The scheme and host are not looked at, and a link with "radio" as
    // its host does not match by that.
    if (components.size() < 3 || components[1] != "radio") return nullptr;
    if (components.size() == 3) return radioForIdComponent(components[2]);
    if (components.size() == 4) return radioForIdComponent(components[3]);
    return nullptr;
}

bool ZKIAppDelegate::startPlayWith(const std::string& url) {
    const auto radio = radioForRadioPath(url);
    if (!radio) return false;
    // The interface manager opens the player after a delay, so true means that a station was found
    // and the request queued, not that the player is already showing.
    ZKIInterfaceManager::sharedInstance()->openPlayerHandlerWithRadio(radio);
    return true;
}

bool ZKIAppDelegate::applicationOpenURL(ui::Application&, const std::string& url,
                                        const ui::OpenURLOptions& options) {
    const Link link(url);
    if (link.scheme == kWidgetScheme && link.host == kWidgetHost && link.components.size() == 2) {
        if (const auto radio = radioForIdComponent(link.components[1])) {
            ZKIInterfaceManager::sharedInstance()->openPlayerHandlerWithRadio(radio);
            ZKIFeebackManager::sendOpenWithRecentWidget();
            return true;
        }
    }
    const auto sdks = sdk::Sdks::shared();
    if (sdks->signIn->handleUrl(url, options.sourceApplication, options.annotation)) return true;
    return sdks->social->openUrl(url, options.sourceApplication, options.annotation);
}

bool ZKIAppDelegate::applicationOpenURLFromSourceApplication(ui::Application&, const std::string& url,
                                                             const std::string& sourceApplication,
                                                             const nlohmann::json& annotation) {
    const auto sdks = sdk::Sdks::shared();
    // The first service that accepts the link ends the chain, so each later step sees only what
    // the earlier ones declined.
    if (sdks->social->openUrl(url, sourceApplication, annotation)) return true;
    // A dynamic link counts as handled and is reported even when its target names no station.
    if (const auto dynamicLink = sdks->deepLinks->dynamicLinkFromCustomSchemeUrl(url)) {
        startPlayWith(dynamicLink->url);
        ZKIFeebackManager::sendOpenWithDynamicLink();
        return true;
    }
    if (sdks->signIn->handleUrl(url, sourceApplication, annotation)) return true;

    bool handled = startPlayWith(url);
    const Link link(url);
    // Independent of the radio-path attempt above. The report goes out as soon as the scheme and a
    // second component are there; only a station found sets `handled`, so an unknown id is both
    // reported and measured as a campaign.
    if (link.scheme == kCustomScheme && link.components.size() >= 2) {
        ZKIFeebackManager::sendOpenWithScheme();
        if (const auto radio = radioForIdComponent(link.components[1])) {
            ZKUSoundManager::sharedInstance()->playObject(radio);
            handled = true;
        }
    }
    if (!handled) sendCampaignHit(url);
    return handled;
}

void ZKIAppDelegate::sendCampaignHit(const std::string& url) {
    const auto tracker = sdk::Sdks::shared()->analytics->defaultTracker();
    if (!tracker) return;
    auto hit = sdk::Hit::screenView();
    hit.setCampaignParametersFromUrl(url);
    const auto host = Link(url).host;
    // Campaign keys in the link win: the host stands in as the source only when the link gave
    // none. A link with neither is still sent, as a plain screen view.
    if (!hit.get("&cs") && !host.empty()) hit.set("&cm", "referrer").set("&cs", host);
    tracker->send(hit);
}

bool ZKIAppDelegate::applicationContinueUserActivity(ui::Application&, const ui::UserActivity& activity) {
    // The callback holds only a weak reference, so it cannot keep the delegate alive and does
    // nothing once the delegate is gone. This needs a delegate owned by a shared_ptr; otherwise
    // the reference is empty from the start.
    const std::weak_ptr<ZKIAppDelegate> weak = weak_from_this();
    const bool taken = sdk::Sdks::shared()->deepLinks->handleUniversalLink(
        activity.webpageURL, [weak](const std::optional<sdk::DynamicLink>& link, const std::string&) {
            const auto self = weak.lock();
            if (!self) return;
            if (link) self->startPlayWith(link->url);
            ZKIFeebackManager::sendOpenWithDynamicLink();
        });
    if (taken) return true;
    // Reached only when the deep-link service declined the link, so one activity is not reported
    // both ways. The result of startPlayWith is not used: the report and the answer are the same
    // when no station opens.
    if (activity.activityType == ui::UserActivity::kTypeBrowsingWeb) {
        startPlayWith(activity.webpageURL);
        ZKIFeebackManager::sendOpenWithAppIndexing();
    }
    return true;
}

// ---- Shortcuts --------------------------------------------------------------------------------

std::optional<std::string> ZKIAppDelegate::typeForShortcut(int index) {
    if (const auto* shortcut = shortcutAt(index)) return shortcut->type;
    return std::nullopt;
}

std::optional<std::string> ZKIAppDelegate::titleForShortcut(int index) {
    if (const auto* shortcut = shortcutAt(index)) return shortcut->title;
    return std::nullopt;
}

std::optional<std::string> ZKIAppDelegate::subTitleForShortcut(int) {
    return std::nullopt;
}

std::optional<ui::Image> ZKIAppDelegate::iconForShortcut(int index) {
    const auto* shortcut = shortcutAt(index);
    if (!shortcut) return std::nullopt;
    auto image = ui::ImageCatalog::named(shortcut->icon);
    // An image missing from the catalogue gives no icon; addDynamicShortcutItems still installs
    // the item without one.
    if (!image) return std::nullopt;
    return image.withTemplate(true);
}

// The inverse of typeForShortcut, by exact, case-sensitive comparison: "com.orbelin.search" gives
// 3, and an unknown type gives kNoShortcut, which lands in the default branch of
// performActionForShortItem.
int ZKIAppDelegate::shortcutTypeFor(const std::string& type) {
    for (int index = 0; index < kShortcutCount; ++index)
        if (type == kShortcuts[index].type) return index;
    return kNoShortcut;
}

void ZKIAppDelegate::addDynamicShortcutItems() {
    const auto application = ui::Application::shared();
    // Without an application object, or on a system before iOS 9, nothing is installed.
    if (!application || !Version::isIOSVersionGreaterThanOrEqualiOS9()) return;
    std::vector<ui::ShortcutItem> items;
    for (int index = 0; index < kShortcutCount; ++index) {
        auto type = typeForShortcut(index);
        auto title = titleForShortcut(index);
        // Guards the dereferences below; an item needs both a type and a title, while the subtitle
        // and the icon may be absent.
        if (!type || !title) continue;
        items.push_back({.type = std::move(*type),
                         .title = std::move(*title),
                         .subtitle = subTitleForShortcut(index),
                         .icon = iconForShortcut(index),
                         .userInfo = nullptr});
    }
    application->setShortcutItems(std::move(items));
}

// True means that the type was recognised and its action requested. It stays true when
// autoStartPlay finds something already playing, or when the interface manager later drops the
// request.
bool ZKIAppDelegate::performActionForShortItem(const ui::ShortcutItem& item) {
    const auto manager = ZKIInterfaceManager::sharedInstance();
    switch (shortcutTypeFor(item.type)) {
        case 0:
            autoStartPlay();
            return true;
        case 1:
            manager->openFavoritescShotcutHandler();
            return true;
        case 2:
            manager->openRecentscShotcutHandler();
            return true;
        case 3:
            manager->openSearchShotcutHandler();
            return true;
        default:
            return false;
    }
}

void ZKIAppDelegate::applicationPerformActionForShortcutItem(ui::Application&, const ui::ShortcutItem& item,
                                                             std::function<void(bool)> completion) {
    const bool handled = performActionForShortItem(item);
    // Calling an empty std::function would throw, so a missing completion is skipped; the action
    // has run by then either way.
    if (completion) completion(handled);
}
