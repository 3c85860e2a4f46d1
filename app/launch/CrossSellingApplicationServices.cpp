/*
 * Answers the cross-selling library's questions about the system and carries out its requests on
 * the running application. The requests go through one helper that does nothing while no
 * application exists, so callers need not check. Opening an address first compares its scheme with
 * the application's own list, which decides between delivery inside the application and the
 * general opener.
 */
#include "app/launch/CrossSellingApplicationServices.h"

#include <algorithm>

#include "platform/config/AppConfiguration.h"
#include "platform/services/UrlOpener.h"
#include "platform/text/Text.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"

namespace {

// Runs the action before returning, so a lambda may capture the caller's arguments by reference.
template <class Action>
void withApplication(Action action) {
    if (auto application = ui::Application::shared()) action(*application);
}

}  // namespace

std::string CrossSellingApplicationServices::systemVersion() const {
    return ui::Device::current().systemVersion;
}

double CrossSellingApplicationServices::foundationVersionNumber() const {
    return ui::Device::current().foundationVersion;
}

void CrossSellingApplicationServices::setApplicationIconBadgeNumber(long number) {
    withApplication([number](ui::Application& application) {
        application.setApplicationIconBadgeNumber(static_cast<int>(number));
    });
}

void CrossSellingApplicationServices::registerForRemoteNotificationTypes(unsigned types) {
    withApplication([types](ui::Application& application) {
        // The older single call covers both steps: the kinds of notification to allow, then the
        // request for a device token.
        application.registerUserNotificationTypes(types);
        application.registerForRemoteNotifications();
    });
}

void CrossSellingApplicationServices::registerUserNotificationSettings(unsigned types) {
    withApplication(
        [types](ui::Application& application) { application.registerUserNotificationTypes(types); });
}

void CrossSellingApplicationServices::requestNotificationAuthorization(unsigned options) {
    registerUserNotificationSettings(options);
}

void CrossSellingApplicationServices::registerForRemoteNotifications() {
    withApplication([](ui::Application& application) { application.registerForRemoteNotifications(); });
}

std::vector<std::string> CrossSellingApplicationServices::applicationURLSchemes() const {
    std::vector<std::string> schemes = {"orbelinradio", "widget.recents.vezizarered"};
    const auto deepLinks = platform::AppConfiguration::text("deep_links.url_scheme");
    // An unset scheme adds nothing; a set one joins in lower case because openURL compares schemes
    // exactly.
    if (!deepLinks.empty()) schemes.push_back(platform::asciiLowercased(deepLinks));
    return schemes;
}

void CrossSellingApplicationServices::openURL(const std::string& url) {
    const auto own = applicationURLSchemes();
    const auto scheme = platform::UrlOpener::schemeOf(url);
    // An address without a scheme cannot be one of the application's own and falls through to the
    // general opener.
    const bool ownLink = scheme && std::find(own.begin(), own.end(), *scheme) != own.end();
    withApplication([&url, ownLink](ui::Application& application) {
        if (ownLink) {
            application.deliverOpenURL(url);
        } else {
            application.openURL(url);
        }
    });
}
