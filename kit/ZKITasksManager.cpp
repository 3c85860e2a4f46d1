#include "kit/ZKITasksManager.h"

#include <array>

#include "kit/ZKIFeebackManager.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoriteSynchroniseManager.h"
#include "services/ZKULoginManager.h"
#include "services/ZKUOperationManager.h"
#include "services/ZKUSynchronizeManager.h"

namespace {

using nlohmann::json;

// By type.
constexpr std::array<const char*, ZKITasksManager::kTaskCount> kTaskKeys = {
    "badge_favorites", "badge_listen",   "badge_podcast", "badge_tops",  "badge_login",
    "badge_alarm",     "badge_location", "badge_search",  "badge_share",
};

bool isTaskType(int type) {
    return type >= 0 && type < ZKITasksManager::kTaskCount;
}

// A flag as the settings may hold it: a boolean, or a number that is not 0.
bool isSet(const json& states, const char* key) {
    const auto flag = states.find(key);
    if (flag == states.end()) return false;
    if (flag->is_boolean()) return flag->get<bool>();
    return flag->is_number() && flag->get<double>() != 0;
}

// The achievement items of the service's favourites list. The list an upload of the tasks brings
// back is never applied to the favourites: it may predate a favourite change on its way (the
// favourites task completes before its favourite is sent), and would take that change away; the
// favourites' own requests bring the list back.
json achievementsOf(const json& favorites) {
    auto achievements = json::array();
    if (!favorites.is_array()) return achievements;
    for (const auto& item : favorites) {
        if (item.is_object() && item.contains("achievement") && !item.contains("radio") &&
            !item.contains("podcast") && !item.contains("music"))
            achievements.push_back(item);
    }
    return achievements;
}

ui::Image imageNamed(int type, const char* suffix) {
    const auto key = ZKITasksManager::keyForTaskType(type);
    return key ? ui::ImageCatalog::named(*key + suffix) : ui::Image();
}

std::optional<std::string> localised(int type, const char* suffix) {
    const auto key = ZKITasksManager::keyForTaskType(type);
    if (!key) return std::nullopt;
    return ui::L(*key + suffix);
}

}  // namespace

ZKITasksManager::ZKITasksManager() : states_(ZKUDefaults::getTaskStates().value_or(json::object())) {}

std::shared_ptr<ZKITasksManager> ZKITasksManager::sharedManager() {
    return platform::SharedInstance<ZKITasksManager>::get([] { return std::make_shared<ZKITasksManager>(); });
}

void ZKITasksManager::completeTask(int type) {
    if (markCompleted(type) && ZKULoginManager::isLogged()) sendCompletedTasksToService();
}

bool ZKITasksManager::markCompleted(int type) {
    if (!isTaskType(type) || taskIsCompleted(type)) return false;
    const char* key = kTaskKeys[type];
    states_[key] = true;
    ZKUDefaults::setTaskStates(states_);
    platform::NotificationCenter::defaultCenter().post(kTaskDidCompleteNotification);
    ZKIFeebackManager::sendReportAchievementCompleted(key);
    if (areAllTasksCompleted()) ZKIFeebackManager::sendReportAllAchievementsCompleted();
    return true;
}

bool ZKITasksManager::taskIsCompleted(int type) const {
    return isTaskType(type) && isSet(states_, kTaskKeys[type]);
}

std::vector<int> ZKITasksManager::completedTasks() const {
    std::vector<int> types;
    for (int type = 0; type < kTaskCount; ++type) {
        if (taskIsCompleted(type)) types.push_back(type);
    }
    return types;
}

bool ZKITasksManager::areAllTasksCompleted() const {
    return completedTasks().size() == kTaskCount;
}

void ZKITasksManager::synchronizeTasks(const std::vector<std::string>& keys) {
    // Each new task would otherwise send the whole list again, and each answer would replace the
    // favourites again.
    bool completedAny = false;
    for (const auto& key : keys) {
        for (int type = 0; type < kTaskCount; ++type) {
            if (key != kTaskKeys[type]) continue;
            completedAny = markCompleted(type) || completedAny;
            break;
        }
    }
    if (completedAny && ZKULoginManager::isLogged()) sendCompletedTasksToService();
}

void ZKITasksManager::sendCompletedTasksToService() const {
    std::vector<std::string> keys;
    for (const int type : completedTasks()) keys.emplace_back(kTaskKeys[type]);
    // The favourite changes still queued go first, so that the service's answer knows them; a
    // change on its way can still be missing there, so the answer's favourites are not applied.
    ZKUOperationManager::sharedInstance()->sendQueuedThen([keys] {
        ZKUFavoriteSynchroniseManager::sendAchievements(
            keys,
            [](const json& favorites) {
                ZKUSynchronizeManager::synchroniseFavorites(achievementsOf(favorites));
            },
            nullptr);
    });
}

std::optional<std::string> ZKITasksManager::keyForTaskType(int type) {
    if (!isTaskType(type)) return std::nullopt;
    return kTaskKeys[type];
}

ui::Image ZKITasksManager::imageForTaskType(int type) {
    return imageNamed(type, "");
}

ui::Image ZKITasksManager::grayImageForTaskType(int type) {
    return imageNamed(type, "_gray");
}

ui::Image ZKITasksManager::bigImageForTaskType(int type) {
    return imageNamed(type, "_big");
}

std::optional<std::string> ZKITasksManager::messageForTaskType(int type) {
    return localised(type, "_message");
}

std::optional<std::string> ZKITasksManager::descriptionForTaskType(int type) {
    return localised(type, "_description");
}

std::optional<std::string> ZKITasksManager::missedTasksMessage() const {
    if (!areAllTasksCompleted()) return std::nullopt;
    return ui::L("All tasks are completed");
}
