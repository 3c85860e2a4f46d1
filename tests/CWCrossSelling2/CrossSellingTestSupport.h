#pragma once
// Helpers shared by the cross-selling tests: a home of the test's own (the library's folder lives in
// its caches), a chosen locale, time zone and screen, a virtual clock on a summer day, and a
// stand-in for the application object.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2ApplicationServices.h"
#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "CWCrossSelling2/CWCrossSelling2Manager.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "CWCrossSelling2/CWCrossSelling2ServerBridgeImp.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace cwcstest {

// 2024-07-03 09:46:40 UTC.
inline constexpr platform::Clock::WallTime kJulyDay{std::chrono::seconds(1720000000)};

// Records what the library asks of the application object (main thread), with "orbelinradio" as the
// application's own scheme.
class RecordingApplication : public CWCrossSelling2ApplicationServices {
public:
    std::string version = "10.3";
    double foundation = 1349.55;
    bool badgeAllowed = false;
    std::vector<std::string> calls;
    // The addresses handed to openURL, in order.
    std::vector<std::string> opened;

    std::string systemVersion() const override { return version; }
    double foundationVersionNumber() const override { return foundation; }
    bool notificationSettingsAllowBadge() const override { return badgeAllowed; }
    void setApplicationIconBadgeNumber(long number) override {
        calls.push_back("badge " + std::to_string(number));
    }
    void registerForRemoteNotificationTypes(unsigned types) override {
        calls.push_back("types " + std::to_string(types));
    }
    void registerUserNotificationSettings(unsigned types) override {
        calls.push_back("settings " + std::to_string(types));
    }
    void requestNotificationAuthorization(unsigned options) override {
        calls.push_back("authorization " + std::to_string(options));
    }
    void registerForRemoteNotifications() override { calls.push_back("remote"); }
    std::vector<std::string> applicationURLSchemes() const override { return {"orbelinradio"}; }
    void openURL(const std::string& url) override { opened.push_back(url); }
};

class CrossSellingTest : public ::testing::Test {
protected:
    static std::filesystem::path libraryFile(const char* name) { return CWCrossSelling2Files::file(name); }

    zkxtest::TempDir home_;
    zkxtest::ScopedEnv homeEnv_{"ZKX_HOME", home_.path().c_str()};
    zkxtest::ScopedEnv messages_{"LC_MESSAGES", nullptr};
    zkxtest::ScopedEnv lang_{"LANG", nullptr};
    zkxtest::ScopedEnv all_{"LC_ALL", "en_GB.UTF-8"};
    zkxtest::ScopedEnv timeZone_{"TZ", "Europe/Paris"};
    zkxtest::ScopedEnv screen_{"ZKX_SCREEN_SIZE", "375x667"};
    std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>(kJulyDay);
    platform::ScopedClock useClock_{clock_};
};

// The library started as the application starts it, against a loopback service that answers every
// ping {"success": true} unless a test scripts another answer for its kind. Each launch() is a new
// process as far as the library can tell: a new queue and a new manager over the same files.
class LibraryTest : public CrossSellingTest {
protected:
    static constexpr long kAppKey = 42;

    LibraryTest() {
        server_.on("GET", CWCrossSelling2ServerBridgeImp::kPingPath,
                   [this](const zkxtest::RecordedRequest& request) {
                       std::lock_guard lock(mutex_);
                       auto scripted = answers_.find(request.param("p"));
                       return scripted != answers_.end() ? scripted->second
                                                         : zkxtest::Answer::json(R"({"success":true})");
                   });
    }

    ~LibraryTest() override {
        if (manager_) settle();
        manager_.reset();
        queueManager_.reset();
        platform::RunLoop::runUntilIdle();
    }

    void answer(const std::string& kind, zkxtest::Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[kind] = std::move(answer);
    }

    // A new process that starts the library, and waits until its pings are answered.
    void launch(std::string baseAddress = {}, std::string caFile = {}) {
        newProcess(std::move(baseAddress), std::move(caFile));
        startLibrary();
    }

    // A new process whose library is not started yet: a new queue and a new manager over the
    // same files.
    void newProcess(std::string baseAddress = {}, std::string caFile = {}) {
        if (manager_) settle();
        manager_.reset();
        queueManager_.reset();
        queueManager_.emplace(std::make_shared<CWCrossSelling2QueueManager>());
        manager_.emplace(CWCrossSelling2Manager::create());
        auto manager = CWCrossSelling2Manager::sharedInstance();
        manager->setServiceConfiguration(
            {baseAddress.empty() ? server_.baseUrl() : baseAddress, kAppKey, caFile});
    }

    // The application's start of the library, and the wait until its pings are answered.
    void startLibrary() {
        CWCrossSelling2::requestWithAppKey(kAppKey, CWCrossSelling2::NotificationRegister::No,
                                           CWCrossSelling2::Newsstand::No, CWCrossSelling2::ClearBadge::Yes);
        settle();
    }

    // Runs `work` on the library's queue and waits for it.
    template <class Work>
    void onLibraryQueue(Work work) {
        CWCrossSelling2QueueManager::sharedInstance()->csQueue().sync(work);
    }

    std::shared_ptr<CWCrossSelling2ServerBridgeImp> bridge() {
        std::shared_ptr<CWCrossSelling2ServerBridgeImp> bridge;
        onLibraryQueue([&bridge] {
            bridge = std::dynamic_pointer_cast<CWCrossSelling2ServerBridgeImp>(
                CWCrossSelling2Manager::sharedInstance()->components().serverBridge);
        });
        return bridge;
    }

    // Waits until every ping handed to the transport has its outcome and no answer calls for more.
    void settle() {
        auto idle = [this] {
            bool none = true;
            onLibraryQueue([&none] {
                auto bridge = CWCrossSelling2Manager::sharedInstance()->components().serverBridge;
                auto imp = std::dynamic_pointer_cast<CWCrossSelling2ServerBridgeImp>(bridge);
                none = !imp || imp->pendingConnections().empty();
            });
            return none;
        };
        ASSERT_TRUE(platform::RunLoop::runUntil(idle, std::chrono::seconds(30)));
    }

    // Moves the clock by `delta`, lets the main queue run what came due, and brings the application
    // to the foreground.
    void foregroundAfter(platform::Clock::Duration delta) {
        clock_->advance(delta);
        platform::RunLoop::runUntilIdle();
        platform::NotificationCenter::defaultCenter().post(
            platform::kApplicationWillEnterForegroundNotification);
        settle();
    }

    // The kinds ("pi", "ps", ...) of the pings the service received, in order.
    std::vector<std::string> pingKinds() const {
        std::vector<std::string> kinds;
        for (const auto& request : server_.requestsTo(CWCrossSelling2ServerBridgeImp::kPingPath))
            kinds.push_back(request.param("p"));
        return kinds;
    }
    std::vector<zkxtest::RecordedRequest> pings() const {
        return server_.requestsTo(CWCrossSelling2ServerBridgeImp::kPingPath);
    }

private:
    std::mutex mutex_;
    std::map<std::string, zkxtest::Answer> answers_;
    std::optional<CWCrossSelling2QueueManager::ScopedSharedInstanceForTesting> queueManager_;
    std::optional<CWCrossSelling2Manager::ScopedSharedInstanceForTesting> manager_;

protected:
    // Declared last so that it stops first: its responder reads the answers above.
    zkxtest::TestServer server_;
};

}  // namespace cwcstest
