/*
 * Decides which links and shortcuts from outside may reach the application and turns the accepted
 * ones into a Delivery. The same value then either becomes launch options for a start or is handed
 * to an application already running. A refusal comes back as an empty optional, with its reason
 * written only if the caller passed somewhere to put it.
 */
#include "app/launch/DesktopLinks.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "ZKXPlayer/Url.h"
#include "app/launch/ZKIAppDelegate.h"
#include "platform/config/AppConfiguration.h"
#include "platform/text/Text.h"
#include "platform/text/URL.h"
#include "platform/ui/app/Application.h"

namespace app {

namespace {

constexpr std::size_t kMaximumText = 4096;

bool refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

bool contains(const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// Reads a configured list leniently: a value that is not an array gives an empty list, and entries
// that are empty or not text are skipped, so the three entries "A.example", 7 and "" give just
// "a.example".
std::vector<std::string> lowerCaseTexts(const nlohmann::json& list) {
    std::vector<std::string> texts;
    if (!list.is_array()) return texts;
    for (const auto& entry : list)
        if (entry.is_string() && !entry.get<std::string>().empty())
            texts.push_back(platform::asciiLowercased(entry.get<std::string>()));
    return texts;
}

}  // namespace

std::vector<std::string> DesktopLinks::schemes() {
    // The system this application answers as hands the delegate's link handling only the recents
    // widget's links (ZKIAppDelegate.h): "orbelinradio" and the deep-link scheme are the older
    // system's, and a link of theirs would only be refused by the running instance.
    return {ZKIAppDelegate::kWidgetScheme};
}

std::vector<std::string> DesktopLinks::universalLinkHosts() {
    return lowerCaseTexts(platform::AppConfiguration::value("universal_links.hosts"));
}

std::optional<DesktopLinks::Delivery> DesktopLinks::link(const std::string& url, std::string* why) {
    // The length is checked before any parsing, so the later steps never see more than 4,096
    // bytes; a link of exactly that length passes.
    if (url.size() > kMaximumText) {
        refuse(why, "the link is longer than " + std::to_string(kMaximumText) + " bytes");
        return std::nullopt;
    }
    if (!platform::URL::URLWithString(url)) {
        refuse(why, "the link is empty or holds blanks, controls or non-ASCII characters");
        return std::nullopt;
    }
    ZKX::Player::Url parsed(url);
    // Parsing throws on malformed text; the exception is caught here so that the caller only sees
    // a refusal.
    try {
        parsed.parse();
    } catch (const ZKX::Player::Url::parse_error&) {
        refuse(why, "the link is malformed");
        return std::nullopt;
    }
    const auto& scheme = parsed.scheme();
    if (contains(schemes(), scheme)) return Delivery{Delivery::Kind::Link, url};
    // A web address is judged by its host alone, and with no hosts configured every one is
    // refused.
    if (scheme == "https" || scheme == "http") {
        if (contains(universalLinkHosts(), parsed.host())) return Delivery{Delivery::Kind::WebPage, url};
        refuse(why, "the application takes no links of the host " + parsed.host());
        return std::nullopt;
    }
    refuse(why, scheme.empty() ? "the link has no scheme"
                               : "the application takes no links of the scheme " + scheme);
    return std::nullopt;
}

std::optional<DesktopLinks::Delivery> DesktopLinks::shortcut(const std::string& type, std::string* why) {
    // Only the type string is kept in the delivery; launchOptions and deliver look up the rest
    // from it.
    if (ZKIAppDelegate::shortcutTypeFor(type) != ZKIAppDelegate::kNoShortcut)
        return Delivery{Delivery::Kind::Shortcut, type};
    // The type is not echoed: it may be anything.
    refuse(why, "the application has no such shortcut");
    return std::nullopt;
}

ui::LaunchOptions DesktopLinks::launchOptions(const Delivery& delivery) {
    ui::LaunchOptions options;
    switch (delivery.kind) {
        case Delivery::Kind::Link:
            options.url = delivery.value;
            break;
        case Delivery::Kind::WebPage:
            options.userActivity = ui::UserActivity{ui::UserActivity::kTypeBrowsingWeb, delivery.value};
            break;
        case Delivery::Kind::Shortcut: {
            // For a delivery made by shortcut() the type has already passed this lookup, so the
            // index names a known shortcut.
            const int index = ZKIAppDelegate::shortcutTypeFor(delivery.value);
            options.shortcutItem =
                ui::ShortcutItem{.type = delivery.value,
                                 .title = ZKIAppDelegate::titleForShortcut(index).value_or(""),
                                 .subtitle = std::nullopt,
                                 .icon = ZKIAppDelegate::iconForShortcut(index),
                                 .userInfo = nullptr};
            break;
        }
    }
    return options;
}

bool DesktopLinks::deliver(const Delivery& delivery) {
    const auto application = ui::Application::shared();
    if (!application) return false;
    switch (delivery.kind) {
        case Delivery::Kind::Link:
            return application->deliverOpenURL(delivery.value);
        case Delivery::Kind::WebPage:
            return application->deliverUserActivity({ui::UserActivity::kTypeBrowsingWeb, delivery.value});
        case Delivery::Kind::Shortcut: {
            auto item = application->shortcutItem(delivery.value);
            // A known type is not enough: the running application must also hold an item for it at
            // this moment.
            if (!item) return false;
            // The flag is shared with the completion, which may then outlive this call without
            // writing to a dead local. An answer given only after deliverShortcut returns does not
            // count, and the result is false.
            const auto handled = std::make_shared<bool>(false);
            application->deliverShortcut(*item, [handled](bool answer) { *handled = answer; });
            return *handled;
        }
    }
    return false;
}

}  // namespace app
