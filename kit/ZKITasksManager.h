#pragma once
// The nine tasks ("badges") the user completes by using the application: adding a favourite,
// listening, playing a podcast or a chart list, logging in, setting an alarm, choosing a country,
// searching and sharing.
//
// Which are completed lives in the settings under "kTaskStates" (task key -> true), read once when
// the manager is made; a task without an entry is not completed, and a task never goes back. Each
// new completion, in this order: is stored (the whole dictionary), posts
// "K_TASK_DID_COMPLETE_NOTIFICATION" without an object, reports "COMPLETED_TASK" with the task's key
// (and "COMPLETED_ALL_TASKS" after the ninth), and for a signed-in user sends the keys of every
// completed task, in type order, to the account service as achievements, after the favourite
// changes still queued. The service answers with the user's favourites and achievements; only the
// achievements go on to ZKUSynchronizeManager (the favourites in that answer may predate a favourite
// change on its way, which applying them would take away), and achievements completed on another
// device come back through synchronizeTasks.
//
// Main thread only. The shared instance lives for the process; tests replace it with
// ScopedSharedManagerForTesting. Throws std::bad_alloc and what the web-service client throws when
// a request cannot be started.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/SharedInstance.h"
#include "platform/ui/resources/Image.h"

class ZKITasksManager {
public:
    enum TaskType : int {
        kTaskFavorites = 0,
        kTaskListen = 1,
        kTaskPodcast = 2,
        kTaskTops = 3,
        kTaskLogin = 4,
        kTaskAlarm = 5,
        kTaskLocation = 6,
        kTaskSearch = 7,
        kTaskShare = 8,
    };
    static constexpr int kTaskCount = 9;

    static constexpr const char* kTaskDidCompleteNotification = "K_TASK_DID_COMPLETE_NOTIFICATION";

    // Reads the stored states.
    ZKITasksManager();

    static std::shared_ptr<ZKITasksManager> sharedManager();
    using ScopedSharedManagerForTesting = platform::SharedInstance<ZKITasksManager>::ScopedReplacement;

    // Completes the task of `type` when it is not completed yet; a type outside 0-8 is ignored.
    void completeTask(int type);
    // False for a type outside 0-8.
    bool taskIsCompleted(int type) const;
    // The completed types, ascending.
    std::vector<int> completedTasks() const;
    bool areAllTasksCompleted() const;

    // The account service's achievements: completes the task of each key (other texts are
    // ignored), with a single upload for the whole list when any of them was new here.
    void synchronizeTasks(const std::vector<std::string>& keys);
    // Sends the favourite changes still queued, then the keys of the completed tasks, in type
    // order, as achievements; nothing when none is completed. The answer's achievements go to
    // ZKUSynchronizeManager, its favourites nowhere; a failure is ignored (the next completion, or
    // the next login, sends the whole list again).
    void sendCompletedTasksToService() const;

    // "badge_favorites" ... "badge_share"; none for a type outside 0-8.
    static std::optional<std::string> keyForTaskType(int type);
    // The images named by the key, "<key>_gray" and "<key>_big"; no image for a type outside 0-8.
    static ui::Image imageForTaskType(int type);
    static ui::Image grayImageForTaskType(int type);
    static ui::Image bigImageForTaskType(int type);
    // The localised "<key>_message" and "<key>_description"; none for a type outside 0-8.
    static std::optional<std::string> messageForTaskType(int type);
    static std::optional<std::string> descriptionForTaskType(int type);
    // The localised "All tasks are completed" once all nine are; none before.
    std::optional<std::string> missedTasksMessage() const;

private:
    // Steps of a completion short of the upload; whether the task was new.
    bool markCompleted(int type);

    nlohmann::json states_;
};
