/*
 * Runs the three command modes that need no scene. Each checks its arguments first and returns 2
 * with a message on standard error if they don't fit, then does its work and prints the result on
 * standard output. Opening an address and the SDK run can also fail after that check, which gives
 * 1. The SDK run passes a recording set of SDKs through exerciseSdks and prints the calls
 * collected in the log.
 */
#include "tools/ui-demo/Modes.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/config/AppConfiguration.h"
#include "platform/sdk/Sdks.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/runtime/Runtime.h"

namespace uidemo {

int runLocalization(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        std::cerr << "ui-demo: --l10n needs a format\n";
        return 2;
    }
    // The check above must come first, since begin() + 1 and arguments[0] need at least one
    // element. With only a format given, this list is empty.
    std::vector<ui::FormatArgument> values(arguments.begin() + 1, arguments.end());
    std::cout << ui::format(ui::L(arguments[0]), values.data(), values.size()) << '\n';
    return 0;
}

int runOpenUrl(const std::vector<std::string>& arguments) {
    bool dryRun = false;
    std::optional<std::string> url;
    // The option may stand before or after the address. Any other word is taken as the address,
    // even one that starts with dashes, and a second such word is an error.
    for (const auto& argument : arguments) {
        if (argument == "--dry-run") {
            dryRun = true;
        } else if (!url) {
            url = argument;
        } else {
            std::cerr << "ui-demo: --open-url takes one address\n";
            return 2;
        }
    }
    if (!url) {
        std::cerr << "ui-demo: --open-url needs an address\n";
        return 2;
    }
    platform::UrlOpener opener(
        platform::UrlOpener::defaultSchemes(),
        dryRun ? platform::UrlOpener::Mode::DryRun : platform::UrlOpener::Mode::Launch);
    auto outcome = opener.open(*url);
    // An empty argument vector means the address was refused and there was nothing to run, so
    // "refused" goes to standard output. The next check covers an address that did yield arguments
    // but was not opened; that prints only the reason.
    if (outcome.arguments.empty()) {
        std::cout << "refused\n";
        std::cerr << "ui-demo: " << outcome.reason << '\n';
        return 1;
    }
    if (!outcome.opened) {
        std::cerr << "ui-demo: " << outcome.reason << '\n';
        return 1;
    }
    std::cout << (dryRun ? nlohmann::json(outcome.arguments).dump() : "opened") << '\n';
    return 0;
}

namespace {

// What the launch sequence and a short session ask of the SDKs, with the configured identifiers.
void exerciseSdks(sdk::Sdks& sdks) {
    using platform::AppConfiguration;
    sdks.crashReporter->start();

    sdks.analytics->setTrackUncaughtExceptions(false);
    sdks.analytics->setDispatchInterval(30);
    auto tracker = sdks.analytics->trackerWithTrackingId(AppConfiguration::text("analytics.tracking_id"));
    tracker->setAllowAdvertisingIdCollection(true);

    sdks.social->applicationDidFinishLaunching(nlohmann::json::object());
    const std::string conversionId = AppConfiguration::text("conversion.conversion_id");
    sdks.conversion->enableAutomatedUsageReporting(conversionId);
    sdks.conversion->reportConversion(conversionId, AppConfiguration::text("conversion.label"), "0.10",
                                      false);
    sdks.locationData->initialize(AppConfiguration::text("location_data.key"), 0);
    sdks.deepLinks->setDeepLinkUrlScheme(AppConfiguration::text("deep_links.url_scheme"));
    sdks.deepLinks->configure();
    // This identifier comes from deepLinks, not from the configuration like the others, so the
    // line stays after the scheme and configure calls.
    sdks.signIn->setClientId(sdks.deepLinks->defaultClientId());
    sdks.ads->initializeInMobi(AppConfiguration::text("ads.inmobi_account_id"));
    sdks.ads->registerAmazonAppKey(AppConfiguration::text("ads.amazon_app_key"));

    // The screen name is set on the tracker and not passed with the hits, so it goes before both
    // sends.
    tracker->set(sdk::Tracker::kScreenName, "HOME_COUNTRY_TOP");
    tracker->send(sdk::Hit::screenView());
    tracker->send(sdk::Hit::event("SEARCHED", "GENERAL", "jazz"));
    sdks.appAnalytics->logEvent("Ads", {{"King", "Banner"}, {"Params", "All Failed"}});
    sdks.social->activateApp();
    sdks.social->logIn({"email", "public_profile"}, nullptr);
    sdks.deepLinks->setApnsToken("2a4b6c8d0e1f2a4b6c8d0e1f2a4b6c8d0e1f2a4b6c8d0e1f2a4b6c8d0e1f2a4b");
    if (sdks.searchAds->canAddToSegments())
        sdks.searchAds->addToSegments({AppConfiguration::text("search_ads.segment")}, false);
    auto banner = sdks.ads->makeBanner("admob", AppConfiguration::text("ads.admob_banner_unit"), {320, 50});
    banner->load({});
    sdks.store->requestReview();
}

}  // namespace

int runSdkDemo(const std::vector<std::string>& arguments) {
    std::optional<std::string> logFile;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The option counts only with a value after it; as the last argument it falls through to
        // the error. The extra increment skips the value, and if the option is repeated the last
        // file is used.
        if (arguments[i] == "--sdk-log" && i + 1 < arguments.size()) {
            logFile = arguments[++i];
        } else {
            std::cerr << "ui-demo: unexpected argument '" << arguments[i] << "' for --sdk-demo\n";
            return 2;
        }
    }
    try {
        ui::Runtime runtime;
        auto log = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
        if (logFile) {
            // A result here is an error message; an empty one means success. The file is set up
            // before any SDK call, so a bad path ends the run early.
            if (auto error = log->writeTo(*logFile)) {
                std::cerr << "ui-demo: cannot write " << *logFile << ": " << *error << '\n';
                return 1;
            }
        }
        auto sdks = sdk::Sdks::recording(log);
        exerciseSdks(*sdks);
        // Settles the runtime before the log is read, so that work still pending after the calls
        // gets its turn first.
        runtime.settle();
        for (const auto& call : log->calls()) std::cout << sdk::CallLog::line(call) << '\n';
    } catch (const std::exception& error) {
        std::cerr << "ui-demo: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace uidemo
