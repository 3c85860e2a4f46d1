// adsim [--root DIR] [--status N] ANSWER.json [STEP...]
//
// Starts the ad-services manager, as the main content controller starts it, on a virtual clock that
// begins at 2020-01-01 00:00 UTC, with a host whose settings request reads ANSWER.json each time
// (answered with status N, 200 unless given), then runs the steps in order:
//   advance:SECONDS   moves the clock forward, firing the settings timer when it is due
//   show:KIND         a user action of interstitial kind KIND (0 radios menu ... 7 play button)
//   pause, resume     what a pop-up does to the interstitials
//   relaunch          stops the manager and starts a new one on the same settings
// Without steps: show:0 to show:7, then advance:28800 twice.
//
// Prints one event per line, each a JSON object {"t":..,"sdk":..,"call":..,"args":{..}} with t the
// virtual seconds since the start: the steps ("step"), the host's requests and refused answers
// ("host"), the outside SDKs' calls ("ads"), the wrappers' calls ("interstitialWrapper",
// "bannerWrapper"), the notifications posted ("notification"), each stored ad setting that changed
// ("store", by name) and the rules in force after each step when they changed ("manager").
//
// The settings live in DIR (a temporary folder by default, removed at the end); the ad units and
// keys come from the configuration, and keys are shown only by their last characters. Exit codes:
// 0 done, 2 wrong usage.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdServices.h"
#include "ads/AdServicesManager.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/process/CommandLineRun.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/storage/SettingsStore.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tools/adsim/AnswerFileHost.h"

namespace {

using nlohmann::json;

constexpr const char* kStoredKeys[] = {
    AdServices::kLastAdSettingRequestTimestampKey,
    AdServices::kAdRulesKey,
    AdServices::kHouseAdsBannersKey,
    AdServices::kHouseAdsNativeAdsKey,
    AdServices::kBannerPriorityKey,
    AdServices::kInterstitialPriorityKey,
    AdServices::kInterstitialDeltaTimerKey,
};

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: adsim [--root DIR] [--status N] ANSWER.json "
                 "[advance:SECONDS|show:KIND|pause|resume|relaunch]...\n");
}

int usage() {
    printUsage(stderr);
    return 2;
}

std::optional<long> number(std::string_view text) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

json rulesJson(const AdServicesManager::Rules& rules) {
    return {{"popup_menu_radios", rules.popup_menu_radios},
            {"popup_menu_podcasts", rules.popup_menu_podcasts},
            {"popup_menu_tops", rules.popup_menu_tops},
            {"popup_menu_news", rules.popup_menu_news},
            {"popup_menu_globe", rules.popup_menu_globe},
            {"popup_menu_alerts", rules.popup_menu_alerts},
            {"popup_when_zapping", rules.popup_when_zapping},
            {"show_interstitial_every", rules.show_interstitial_every},
            {"show_interstitials", rules.show_interstitals},
            {"show_banners", rules.show_banners},
            {"show_native_ads", rules.show_nativeAds}};
}

// Prints what happened since the last call: the new calls of the log, the stored settings that
// changed and the rules when they changed.
class Printer {
public:
    explicit Printer(std::shared_ptr<sdk::CallLog> log) : log_(std::move(log)) {}

    void flush(const AdServicesManager& manager) {
        for (const char* key : kStoredKeys) {
            auto value = platform::SettingsStore::standard().objectForKey(key).value_or(nullptr);
            if (value == stored_[key]) continue;
            stored_[key] = value;
            log_->record("store", "set", {{"name", key}, {"value", value}});
        }
        if (const auto rules = rulesJson(manager.rules()); rules != rules_) {
            rules_ = rules;
            log_->record("manager", "rules", rules);
        }
        const auto calls = log_->calls();
        for (; printed_ < calls.size(); ++printed_)
            std::printf("%s\n", sdk::CallLog::line(calls[printed_]).c_str());
        std::fflush(stdout);
    }

private:
    std::shared_ptr<sdk::CallLog> log_;
    std::size_t printed_ = 0;
    json stored_ = json::object();
    json rules_;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> root;
    long status = 200;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (arg == "--status" && i + 1 < argc) {
            const auto value = number(argv[++i]);
            if (!value) return usage();
            status = *value;
        } else if (platform::isHelpOption(arg)) {
            printUsage(stdout);
            return 0;
        } else {
            words.emplace_back(arg);
        }
    }
    if (words.empty()) return usage();
    const std::filesystem::path answerFile = words.front();
    std::vector<std::string> steps(words.begin() + 1, words.end());
    if (steps.empty()) {
        for (int kind = 0; kind <= 7; ++kind) steps.push_back("show:" + std::to_string(kind));
        steps.insert(steps.end(), {"advance:28800", "advance:28800"});
    }
    for (const auto& step : steps) {
        const bool known = step == "pause" || step == "resume" || step == "relaunch" ||
                           (step.starts_with("advance:") && number(std::string_view(step).substr(8))) ||
                           (step.starts_with("show:") && number(std::string_view(step).substr(5)));
        if (!known) return usage();
    }

    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    auto settings = root ? std::make_unique<platform::ScopedSettingsForTesting>(*root)
                         : std::make_unique<platform::ScopedSettingsForTesting>();
    auto log = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    sdk::CallLog::ScopedSharedForTesting useLog(log);
    std::vector<platform::NotificationCenter::Token> observers;
    for (const char* name : {AdServicesManager::kHouseAdsChangedNotification,
                             AdServicesManager::kHouseAdsNativeAdsChangedNotification}) {
        observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, [log, name](const platform::Notification&) { log->record("notification", name); }));
    }

    Printer printer(log);
    const auto host = std::make_shared<AnswerFileHost>(answerFile, status, log);
    auto start = [&] {
        auto manager = std::make_shared<AdServicesManager>(log);
        manager->startBannerAndInterstitial(true, host);
        return manager;
    };
    auto manager = start();
    platform::RunLoop::runUntilIdle();
    printer.flush(*manager);
    for (const auto& step : steps) {
        const auto colon = step.find(':');
        const std::string name = step.substr(0, colon);
        const long value = colon == std::string::npos ? 0 : *number(std::string_view(step).substr(colon + 1));
        log->record("step", name, colon == std::string::npos ? json::object() : json{{"value", value}});
        if (name == "advance") {
            clock->advance(std::chrono::seconds(value));
        } else if (name == "show") {
            manager->showInterstitial(static_cast<int>(value));
        } else if (name == "pause") {
            manager->pauseInterstitials();
        } else if (name == "resume") {
            manager->resumeInterstitials();
        } else {
            manager->stop();
            manager = start();
        }
        platform::RunLoop::runUntilIdle();
        printer.flush(*manager);
    }
    manager->stop();
    return 0;
}
