#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "kit/ZKITasksManager.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKUOperationManager.h"
#include "services/ZKUSynchronizeManager.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/AppEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using app::test::event;
using app::test::TrackerHit;
using nlohmann::json;

constexpr const char* kBulkPath = "/api/v2/kestar/favorites-bulk";
constexpr const char* kUserToken = "user-token-of-the-tasks-test";

const std::vector<std::string> kKeys = {"badge_favorites", "badge_listen", "badge_podcast",
                                        "badge_tops",      "badge_login",  "badge_alarm",
                                        "badge_location",  "badge_search", "badge_share"};

// The main content controller's part in the exchange: the service's achievements go back to the
// tasks manager.
class ForwardingController : public ZKUSynchronizeManagerDelegate {
public:
    bool respondsToSelector(std::string_view) const override { return true; }
    void synchronizeTasks(const std::vector<std::string>& achievements) override {
        ZKITasksManager::sharedManager()->synchronizeTasks(achievements);
    }
};

class ZKITasksManagerTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    ZKITasksManagerTest() {
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        callLog().clear();
        server_.on("POST", kBulkPath, zkxtest::Answer::json(R"({"error_code":0,"favorites":[]})"));
    }

    std::vector<TrackerHit> hits() { return app::test::sentHits(callLog()); }
    static std::shared_ptr<ZKITasksManager> tasks() { return ZKITasksManager::sharedManager(); }
    static std::optional<json> storedStates() {
        return platform::SettingsStore::standard().objectForKey(ZKUDefaults::kTaskStatesKey);
    }
    // The achievement keys of each upload, in arrival order.
    std::vector<std::vector<std::string>> uploads() const {
        std::vector<std::vector<std::string>> uploads;
        for (const auto& request : server_.requestsTo(kBulkPath)) {
            const auto body = json::parse(request.body);
            EXPECT_EQ(body.value("user_token", ""), kUserToken);
            EXPECT_EQ(body.value("app_codename", ""), "zirizorevu");
            std::vector<std::string> keys;
            for (const auto& operation : body.at("operations")) {
                EXPECT_EQ(operation.value("action", ""), "add");
                keys.push_back(operation.at("element").at("achievement").get<std::string>());
            }
            uploads.push_back(keys);
        }
        return uploads;
    }
    // Runs the delayed upload and its answer.
    void settleUploads() { harness().advance(0.5); }

    zkxtest::TestServer server_{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    zkxtest::ScopedCodeName codeName_;
    int notifications_ = 0;
    platform::NotificationCenter::Token observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZKITasksManager::kTaskDidCompleteNotification,
        [this](const platform::Notification&) { ++notifications_; });
};

TEST_F(ZKITasksManagerTest, ATaskCompletesOnceAndItsStateIsStored) {
    EXPECT_FALSE(tasks()->taskIsCompleted(ZKITasksManager::kTaskSearch));
    tasks()->completeTask(ZKITasksManager::kTaskSearch);
    tasks()->completeTask(ZKITasksManager::kTaskSearch);
    // Types that are no task are ignored.
    tasks()->completeTask(-1);
    tasks()->completeTask(ZKITasksManager::kTaskCount);

    EXPECT_EQ(notifications_, 1);
    EXPECT_EQ(hits(), std::vector{event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_search")});
    EXPECT_EQ(storedStates(), (json{{"badge_search", true}}));
    EXPECT_TRUE(tasks()->taskIsCompleted(ZKITasksManager::kTaskSearch));
    EXPECT_FALSE(tasks()->taskIsCompleted(ZKITasksManager::kTaskLocation));
    EXPECT_FALSE(tasks()->taskIsCompleted(ZKITasksManager::kTaskCount));
    EXPECT_EQ(tasks()->completedTasks(), std::vector{7});

    // The next run reads the stored states: flags as the settings may hold them, other keys kept.
    ZKUDefaults::setTaskStates(
        json{{"badge_search", true}, {"badge_tops", 1}, {"badge_listen", false}, {"badge_retired", true}});
    ZKITasksManager::ScopedSharedManagerForTesting nextRun;
    EXPECT_EQ(tasks()->completedTasks(), (std::vector{3, 7}));
    tasks()->completeTask(ZKITasksManager::kTaskListen);
    EXPECT_EQ(
        storedStates(),
        (json{{"badge_search", true}, {"badge_tops", 1}, {"badge_listen", true}, {"badge_retired", true}}));
    // Nobody signed in: nothing went to the service.
    settleUploads();
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ZKITasksManagerTest, TheNinthTaskAlsoReportsThatAllAreCompleted) {
    json states = json::object();
    for (std::size_t type = 0; type + 1 < kKeys.size(); ++type) states[kKeys[type]] = true;
    ZKUDefaults::setTaskStates(states);
    EXPECT_FALSE(tasks()->areAllTasksCompleted());
    EXPECT_FALSE(tasks()->missedTasksMessage());

    tasks()->completeTask(ZKITasksManager::kTaskShare);
    EXPECT_EQ(hits(), (std::vector{event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_share"),
                                   event("ACHIEVEMENTS", "COMPLETED_ALL_TASKS", "")}));
    EXPECT_TRUE(tasks()->areAllTasksCompleted());
    EXPECT_EQ(tasks()->missedTasksMessage(), "All tasks are completed");
}

TEST_F(ZKITasksManagerTest, ASignedInUserSendsEveryCompletedTaskInTypeOrder) {
    ZKUDefaults::setLoginUserToken(std::string(kUserToken));
    tasks()->completeTask(ZKITasksManager::kTaskSearch);
    settleUploads();
    tasks()->completeTask(ZKITasksManager::kTaskFavorites);
    settleUploads();
    tasks()->completeTask(ZKITasksManager::kTaskFavorites);
    settleUploads();
    EXPECT_EQ(uploads(),
              (std::vector<std::vector<std::string>>{{"badge_search"}, {"badge_favorites", "badge_search"}}));

    // Signed out, completions stay on the device.
    ZKUDefaults::setLoginUserToken(std::nullopt);
    tasks()->completeTask(ZKITasksManager::kTaskShare);
    settleUploads();
    EXPECT_EQ(uploads().size(), 2u);
    EXPECT_TRUE(tasks()->taskIsCompleted(ZKITasksManager::kTaskShare));
}

TEST_F(ZKITasksManagerTest, TheServicesAchievementsCompleteTasksHereWithOneUploadBack) {
    // Signed out: the known key completes its task, the other text is ignored.
    tasks()->synchronizeTasks({"badge_alarm", "badge_unknown"});
    EXPECT_EQ(tasks()->completedTasks(), std::vector{5});
    EXPECT_EQ(hits(), std::vector{event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_alarm")});
    settleUploads();
    EXPECT_TRUE(server_.requests().empty());

    // Signed in, with the controller passing the answers' achievements back: the two tasks new here
    // go back in one upload, and the answer, which holds nothing new, ends the exchange.
    ZKUDefaults::setLoginUserToken(std::string(kUserToken));
    auto controller = std::make_shared<ForwardingController>();
    ZKUSynchronizeManager::sharedInstance()->setDelegate(controller);
    server_.on("POST", kBulkPath,
               zkxtest::Answer::json(json{{"error_code", 0},
                                          {"favorites",
                                           {{{"achievement", "badge_alarm"}},
                                            {{"achievement", "badge_login"}},
                                            {{"achievement", "badge_tops"}}}}}
                                         .dump()));
    callLog().clear();
    tasks()->synchronizeTasks({"badge_login", "badge_tops", "badge_alarm"});
    settleUploads();
    EXPECT_EQ(uploads(),
              (std::vector<std::vector<std::string>>{{"badge_tops", "badge_login", "badge_alarm"}}));
    EXPECT_EQ(hits(), (std::vector{event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_login"),
                                   event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_tops")}));

    // A task completed on another device comes back in the answer of this device's next upload.
    server_.on("POST", kBulkPath,
               zkxtest::Answer::json(
                   json{{"error_code", 0}, {"favorites", {{{"achievement", "badge_share"}}}}}.dump()));
    tasks()->completeTask(ZKITasksManager::kTaskPodcast);
    settleUploads();
    EXPECT_TRUE(tasks()->taskIsCompleted(ZKITasksManager::kTaskShare));
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1],
              (std::vector<std::string>{"badge_podcast", "badge_tops", "badge_login", "badge_alarm"}));
    EXPECT_EQ(sent[2], (std::vector<std::string>{"badge_podcast", "badge_tops", "badge_login", "badge_alarm",
                                                 "badge_share"}));
}

TEST_F(ZKITasksManagerTest, AFavouriteChangeOnItsWayOutlivesTheAnswerOfATasksUpload) {
    ZKUDefaults::setLoginUserToken(std::string(kUserToken));
    // The service keeps the user's list (station 4, kept on another device), applies each request's
    // operations to it in arrival order and answers with the whole list.
    auto mutex = std::make_shared<std::mutex>();
    auto list = std::make_shared<json>(json::array({{{"radio", 4}, {"timestamp", 1}}}));
    server_.on("POST", kBulkPath, [mutex, list](const zkxtest::RecordedRequest& request) {
        const auto body = json::parse(request.body);
        std::lock_guard lock(*mutex);
        for (const auto& operation : body.at("operations")) {
            if (operation.value("action", "") == "add") list->push_back(operation.at("element"));
        }
        return zkxtest::Answer::json(json{{"error_code", 0}, {"favorites", *list}}.dump());
    });
    // Station 1 has just become a favourite: it is stored on the device, and its add has not
    // reached the service yet (the favourites task completes before the add is sent).
    const auto favourites = ZKUFavoritesManager::sharedManager();
    const auto station = ZKXDataProvider::radioWithID(1);
    ASSERT_TRUE(station);
    favourites->addToFavorite(station, ZKUFavoritesManager::Synchronise::No);

    // The upload's answer, which does not know station 1, leaves the favourites as they are.
    tasks()->completeTask(ZKITasksManager::kTaskSearch);
    settleUploads();
    ASSERT_EQ(uploads(), (std::vector<std::vector<std::string>>{{"badge_search"}}));
    EXPECT_TRUE(favourites->isFavorite(station));
    EXPECT_FALSE(favourites->isFavorite(ZKXDataProvider::radioWithID(4)));

    // The add's own answer holds both stations.
    favourites->addFavoriteToService(station);
    settleUploads();
    EXPECT_TRUE(favourites->isFavorite(station));
    EXPECT_TRUE(favourites->isFavorite(ZKXDataProvider::radioWithID(4)));
}

TEST_F(ZKITasksManagerTest, AFavouriteChangeStillQueuedReachesTheServiceBeforeTheUpload) {
    // An add that failed earlier waits in the queue; it goes first, so that the service's list in
    // the upload's answer already holds it.
    ZKUDefaults::setLoginUserToken(std::string(kUserToken));
    const json queuedAdd = {{"action", "add"}, {"element", {{"radio", 3}}}};
    ZKUOperationManager::sharedInstance()->addOperation(json{{"operations", {queuedAdd}}});
    tasks()->completeTask(ZKITasksManager::kTaskFavorites);
    settleUploads();

    const auto requests = server_.requestsTo(kBulkPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json::parse(requests[0].body).at("operations"), json::array({queuedAdd}));
    EXPECT_EQ(json::parse(requests[1].body).at("operations")[0].at("element").at("achievement"),
              "badge_favorites");
    EXPECT_TRUE(ZKUOperationManager::sharedInstance()->operations().empty());
}

TEST_F(ZKITasksManagerTest, EachTaskNamesItsKeyImagesAndTexts) {
    for (int type = 0; type < ZKITasksManager::kTaskCount; ++type) {
        SCOPED_TRACE(type);
        const auto& key = kKeys[static_cast<std::size_t>(type)];
        EXPECT_EQ(ZKITasksManager::keyForTaskType(type), key);
        const auto image = ZKITasksManager::imageForTaskType(type);
        const auto gray = ZKITasksManager::grayImageForTaskType(type);
        const auto big = ZKITasksManager::bigImageForTaskType(type);
        EXPECT_EQ(image.name(), key);
        EXPECT_EQ(gray.name(), key + "_gray");
        EXPECT_EQ(big.name(), key + "_big");
        // The images are in the resources: each has the size its file states.
        EXPECT_EQ(image.size().width, 60);
        EXPECT_EQ(gray.size().width, 60);
        EXPECT_EQ(big.size().width, 120);
        // Localised texts of their own, not the keys.
        const auto message = ZKITasksManager::messageForTaskType(type);
        const auto description = ZKITasksManager::descriptionForTaskType(type);
        ASSERT_TRUE(message && description);
        EXPECT_NE(*message, key + "_message");
        EXPECT_NE(*description, key + "_description");
    }
    EXPECT_EQ(ZKITasksManager::messageForTaskType(ZKITasksManager::kTaskSearch), "You searched!");
    for (const int type : {-1, ZKITasksManager::kTaskCount}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(ZKITasksManager::keyForTaskType(type));
        EXPECT_FALSE(ZKITasksManager::imageForTaskType(type));
        EXPECT_FALSE(ZKITasksManager::grayImageForTaskType(type));
        EXPECT_FALSE(ZKITasksManager::bigImageForTaskType(type));
        EXPECT_FALSE(ZKITasksManager::messageForTaskType(type));
        EXPECT_FALSE(ZKITasksManager::descriptionForTaskType(type));
    }
}

}  // namespace
