/*
 * Ties the account managers to one recorder and one scripted server, so that a test can compare
 * what they told their delegates with what they sent. Building AccountTest replaces the shared
 * managers, stores a device token, connects the recorder and scripts an empty favourites answer. A
 * test then changes favourites or the login, calls settle() to let delayed requests run on the
 * virtual clock, and reads the recorder's calls and the request bodies. The managers and the
 * stored defaults are shared state, so the order of the members matters. The log is searched for
 * secrets when the fixture is destroyed.
 */
#pragma once
// The fixture of the favourites, synchronisation and login tests: the packaged catalogue in a home
// of the test's own (real SQLite files), the web service on a loopback HTTPS server, a virtual
// clock, fresh shared managers, recording delegates, and a watch on every log line for secrets.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceServicesManager.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKULoginManager.h"
#include "services/ZKUMetaInfoEngine.h"
#include "services/ZKUOperationManager.h"
#include "services/ZKUPodcastsDataProvider.h"
#include "services/ZKUSynchronizeManager.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/QueryTestSupport.h"
#include "tests/support/ScopedConsoleCapture.h"

namespace accounttest {

using nlohmann::json;

// The same constant scripts the answer and finds the recorded requests, so the two cannot drift
// apart.
constexpr const char* kBulkPath = "/api/v2/kestar/favorites-bulk";
constexpr const char* kRegisterPath = "/api/v2/kestar/accounts/register-user";
constexpr const char* kLoginPath = "/api/v2/kestar/accounts/login";
constexpr const char* kPodcastInfoPath = "/api/v2/kestar/podcasts/podcast-info";
constexpr const char* kDeviceToken = "device-token-7";
// Already in the fixture's list of secrets, so a test that signs in with it need not call
// keepSecret().
constexpr const char* kUserToken = "user-token-secret-1";

// The main content controller as the managers see it: writes down every call.
class RecordingController : public ZKUFavoritesManagerDelegate,
                            public ZKUSynchronizeManagerDelegate,
                            public ZKULoginManagerDelegate {
public:
    // Claims every optional method, so a manager that asks first does not skip a call the test
    // waits for.
    bool respondsToSelector(std::string_view) const override { return true; }

    void favoriteTaskDidCompleted() override { calls.push_back("task"); }
    void didAddFavorite(const std::shared_ptr<ENTStreamableObject>& item) override {
        // An object without an id is written as -1, so the call still leaves its entry.
        calls.push_back("added " + std::to_string(item->objectID().value_or(-1)));
    }
    void didRemoveFavorite(const std::shared_ptr<ENTStreamableObject>& item) override {
        calls.push_back("removed " + std::to_string(item->objectID().value_or(-1)));
    }
    // The two widget questions and facebookAccessToken() are answered without an entry in calls,
    // which keeps the list to events and commands.
    std::optional<std::string> recentWidgetGroupId() override { return "group.calderwood.vezizarered"; }
    std::optional<std::string> recentWidgetUDKey() override { return "recents_to_widget"; }

    // The keys follow in the order given, each after a space: two keys a and b give "tasks: a b",
    // and an empty list gives "tasks:".
    void synchronizeTasks(const std::vector<std::string>& achievements) override {
        std::string call = "tasks:";
        for (const auto& key : achievements) call += " " + key;
        calls.push_back(call);
    }

    // The entry is written before the hook runs, so whatever the hook sets off comes after it in
    // the list. The hook is optional, and calling an empty std::function would throw.
    void logoutAllNetworks() override {
        calls.push_back("logoutAllNetworks");
        if (onLogoutAllNetworks) onLogoutAllNetworks();
    }
    void didLoginWithFacebook() override { calls.push_back("didLoginWithFacebook"); }
    void didLoginWithOrbelin() override { calls.push_back("didLoginWithOrbelin"); }
    void didLoginWithGoogle() override { calls.push_back("didLoginWithGoogle"); }
    void didRegisterWithOrbelin() override { calls.push_back("didRegisterWithOrbelin"); }
    void didLogout() override { calls.push_back("didLogout"); }
    std::optional<std::string> facebookAccessToken() override { return facebookToken; }
    void didSomethingWrongHappenedError() override { calls.push_back("didSomethingWrongHappenedError"); }
    void didRegisterError() override { calls.push_back("didRegisterError"); }
    void didOrbelinLoginError() override { calls.push_back("didOrbelinLoginError"); }
    void sendCompletedTasks() override { calls.push_back("sendCompletedTasks"); }

    // The calls that are not favourites tasks.
    std::vector<std::string> without(const std::string& call) const {
        std::vector<std::string> kept;
        for (const auto& entry : calls) {
            if (entry != call) kept.push_back(entry);
        }
        return kept;
    }

    // One list for all three delegate roles, so a test can check the order of calls across the
    // managers.
    std::vector<std::string> calls;
    std::optional<std::string> facebookToken;
    std::function<void()> onLogoutAllNetworks;
};

class AccountTest : public ::testing::Test {
protected:
    // The members are complete before this body runs, so the shared instances reached here are the
    // test's own. The defaults are registered before the device token is stored.
    AccountTest() {
        ZKUDefaults::registerAppDefaults();
        platform::SettingsStore::standard().setObject(ZKUDeviceServicesManager::kDeviceTokenKey,
                                                      kDeviceToken);
        favorites_->setDelegate(controller_);
        ZKUSynchronizeManager::sharedInstance()->setDelegate(controller_);
        ZKULoginManager::sharedInstance()->setDelegate(controller_);
        // A successful answer without favourites, so a flush that a test did not prepare for still
        // gets a valid reply.
        answerBulk(json{{"error_code", 0}, {"favorites_timestamp", 1}, {"favorites", json::array()}});
    }

    // The run loop is drained first, so that late answers still write their log lines before the
    // search. This body runs while the server, the managers and the console capture are all still
    // alive. A run loop that is not idle within 20 seconds fails the test.
    ~AccountTest() override {
        EXPECT_TRUE(platform::RunLoop::runUntilIdle(std::chrono::seconds(20)));
        for (const auto& line : console_.lines()) {
            for (const auto& secret : secrets_)
                EXPECT_EQ(line.find(secret), std::string::npos) << "a secret reached the log";
        }
    }

    // Words that must never reach a log line.
    void keepSecret(const std::string& secret) { secrets_.push_back(secret); }

    // Runs the delayed requests and their answers: a flush, a change and the detail lookups after
    // it each wait a fraction of a second.
    void settle() {
        // Eight steps of 250 ms make two seconds. Small steps matter: an answer that arrives in
        // one step may start a new delay, and that delay still has later steps to run out in.
        for (int i = 0; i < 8; ++i) loopback_.advance(std::chrono::milliseconds(250));
    }

    // The three forms serve a plain JSON body, a complete answer such as a failure, and a
    // responder that works out its answer from the request.
    void answerBulk(json answer) { server_.on("POST", kBulkPath, zkxtest::Answer::json(answer.dump())); }
    void answerBulk(zkxtest::Answer answer) { server_.on("POST", kBulkPath, std::move(answer)); }
    void answerBulk(zkxtest::Responder responder) { server_.on("POST", kBulkPath, std::move(responder)); }

    // The bodies of the "favorites-bulk" requests, in arrival order.
    std::vector<json> bulkBodies() const {
        std::vector<json> bodies;
        for (const auto& request : server_.requestsTo(kBulkPath)) bodies.push_back(json::parse(request.body));
        return bodies;
    }
    // The "operations" of each request.
    std::vector<json> bulkOperations() const {
        std::vector<json> operations;
        for (const auto& body : bulkBodies()) operations.push_back(body.at("operations"));
        return operations;
    }

    // Stores the token directly, without the login manager's request, for tests that need a
    // signed-in user and not the login itself.
    void signIn() { ZKUDefaults::setLoginUserToken(std::string(kUserToken)); }

    // The id has to exist in the packaged catalogue. An unknown one is reported here, but null is
    // still returned, as a function with a result cannot use the fatal assertion.
    static std::shared_ptr<ENTRadio> station(std::int64_t id) {
        auto radio = ZKXDataProvider::radioWithID(id);
        EXPECT_TRUE(radio) << id;
        return radio;
    }
    // Built in memory, so the id need not be known to the catalogue. Pass std::nullopt for a
    // podcast without a country.
    static std::shared_ptr<ENTPodcast> podcast(std::int64_t id, std::optional<std::string> country = "gb") {
        auto podcast = std::make_shared<ENTPodcast>();
        podcast->setObjectID(id);
        podcast->setTitle("Podcast " + std::to_string(id));
        podcast->setCountry_code(std::move(country));
        return podcast;
    }
    static std::shared_ptr<ENTPodcastEpisode> episode(std::shared_ptr<ENTPodcast> parent, std::int64_t id) {
        auto episode = std::make_shared<ENTPodcastEpisode>();
        episode->setObjectID(id);
        episode->setTitle("Episode " + std::to_string(id));
        episode->setParentPodcast(std::move(parent));
        return episode;
    }
    static std::shared_ptr<ENTTop> chartSong(std::int64_t id, std::string title) {
        auto top = std::make_shared<ENTTop>();
        top->setObjectID(id);
        top->setTitle(std::move(title));
        return top;
    }

    std::vector<std::int64_t> favoriteStationIds() { return zkxtest::idsOf(favorites_->favoriteRadios()); }
    std::vector<std::int64_t> favoritePodcastIds() { return zkxtest::idsOf(favorites_->favoritePodcasts()); }
    std::vector<std::int64_t> favoriteSongIds() { return zkxtest::idsOf(favorites_->favoriteMusics()); }
    // Stations and podcasts come in one list and just their ids are kept, so a test that mixes
    // them needs different ids to tell them apart.
    std::vector<std::int64_t> recentIds() { return zkxtest::idsOf(favorites_->recentPodcastsAndRadios()); }
    // Read from the stored queue through the data provider, not from the operation manager. An
    // operation without an id counts as -1, so the length still matches the queue.
    std::vector<std::int64_t> queuedIds() {
        std::vector<std::int64_t> ids;
        for (const auto& operation : ZKXDataProvider::allOperation())
            ids.push_back(operation->objectID.value_or(-1));
        return ids;
    }

    // Declared first and so destroyed last among the members: it captures what the others log
    // while they are built and taken down.
    zkxtest::ScopedConsoleCapture console_;
    zkxtest::QueryHome home_;
    servicestest::LoopbackService loopback_;
    // Refers into loopback_ and has to stay declared after it.
    zkxtest::TestServer& server_ = loopback_.server;
    // The slots come before favorites_, whose initialiser asks for the shared manager. Placed
    // after it, the test would hold a manager from before the replacement.
    ZKUFavoritesManager::ScopedSharedInstanceForTesting favoritesSlot_;
    ZKUOperationManager::ScopedSharedInstanceForTesting operationsSlot_;
    ZKUSynchronizeManager::ScopedSharedInstanceForTesting synchronizeSlot_;
    ZKULoginManager::ScopedSharedInstanceForTesting loginSlot_;
    ZKUDeviceServicesManager::ScopedSharedInstanceForTesting deviceSlot_;
    ZKUPodcastsDataProvider::ScopedSharedInstanceForTesting podcastsSlot_;
    ZKUMetaInfoEngine::ScopedSharedInstanceForTesting storeSlot_;
    std::shared_ptr<ZKUFavoritesManager> favorites_ = ZKUFavoritesManager::sharedManager();
    std::shared_ptr<RecordingController> controller_ = std::make_shared<RecordingController>();
    std::vector<std::string> secrets_{kUserToken};
};

}  // namespace accounttest
