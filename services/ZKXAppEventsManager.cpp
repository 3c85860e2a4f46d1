/*
 * Keeps the session record, adds up listening time and drives the uploads. A session begin sets
 * the dispatch choice, the repeating timer and one early delayed upload, and both of these call
 * dispatchEvents. From there an upload passes through three stages: a device token is requested,
 * uploadWithDeviceToken reads the tables and posts them, and finishUpload deletes the rows that
 * were read. uploadInFlight_ spans all three, so a path that ends an upload has to clear it, or
 * later ticks would send nothing.
 */
#include "services/ZKXAppEventsManager.h"

#include <charconv>
#include <mutex>
#include <utility>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "platform/device/AppInfo.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceInfo.h"
#include "services/ZKUDeviceServicesManager.h"
#include "services/ZKXAppEventsBatch.h"
#include "services/ZKXListeningGoals.h"

namespace {

using nlohmann::json;

ZKXDate now() {
    return platform::Clock::current()->wallNow();
}

std::string nowText() {
    return ZKXDateFormatter::sharedInstance().stringFromDate(now());
}

// Whether the service refused the upload: "objects" {"error": true}. A number counts as the flag it
// stands for; null and other types count as absent, and so as accepted.
bool uploadRefused(const std::optional<json>& answer) {
    if (!answer || !answer->is_object()) return false;
    auto objects = answer->find("objects");
    if (objects == answer->end() || !objects->is_object()) return false;
    auto error = objects->find("error");
    if (error == objects->end()) return false;
    if (error->is_boolean()) return error->get<bool>();
    if (error->is_number()) return error->get<double>() != 0;
    return false;
}

// Accepts only text that is an integer from end to end once outer spaces are trimmed: " 300 "
// gives 300, while "300s", "5.5", "+5", blank text and values beyond 64 bits give none.
std::optional<std::int64_t> integerSetting(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto begin = text->data();
    auto end = begin + text->size();
    while (begin != end && *begin == ' ') ++begin;
    while (end != begin && end[-1] == ' ') --end;
    std::int64_t value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars succeeds on a numeric prefix, so "300s" would pass as 300 without the check on
    // where it stopped.
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return value;
}

}  // namespace

ZKXAppEventsManager::ZKXAppEventsManager() : statsManager_(std::make_shared<ZKXStatsOrbelinAPIManager>()) {}

std::shared_ptr<ZKXAppEventsManager> ZKXAppEventsManager::sharedInstance() {
    // Ownership by a shared_ptr matters: the callbacks bind weak_from_this, which is empty for an
    // object that no shared_ptr owns.
    return platform::SharedInstance<ZKXAppEventsManager>::get(
        [] { return std::make_shared<ZKXAppEventsManager>(); });
}

std::chrono::seconds ZKXAppEventsManager::dispatchInterval() {
    auto seconds =
        integerSetting(ZKXDataProvider::settingWithKey(ZKXSettingsKeys::kDispatchEventsTimeInterval));
    if (!seconds || *seconds <= 0) return kDefaultDispatchInterval;
    return std::chrono::seconds(*seconds);
}

void ZKXAppEventsManager::registerSessionBeginWithDispatchEvents(DispatchEvents dispatchEvents) {
    shouldDispatchEvents_ = dispatchEvents == DispatchEvents::Yes;
    auto weak = weak_from_this();
    // The interval is read once here, so a changed setting takes effect at the next session begin.
    eventsDispatchTimer_ =
        platform::Timer(platform::Queue::main(), dispatchInterval(), platform::Timer::Repeat::Repeating,
                        platform::bindWeak(weak, &ZKXAppEventsManager::dispatchEvents));

    auto& store = platform::SettingsStore::standard();
    auto leftoverIdentifier = store.stringForKey(kSessionIdentifierKey);
    auto leftoverStart = store.stringForKey(kSessionStartDateKey);
    // This has to run before the new session is stored, because both use the same two keys. If
    // only one key is present nothing is recorded, and the writes below replace it.
    if (leftoverIdentifier && leftoverStart) {
        ZKXDataProvider::addAppEventsWithSessionId(leftoverIdentifier, leftoverStart, std::string());
        store.removeObject(kSessionIdentifierKey);
        store.removeObject(kSessionStartDateKey);
        store.synchronize();
    }

    sessionID_ = ZKUDeviceInfo::guid();
    store.setObject(kSessionIdentifierKey, *sessionID_);
    store.setObject(kSessionStartDateKey, nowText());
    store.synchronize();

    platform::Queue::main().after(kFirstDispatchDelay,
                                  platform::bindWeak(weak, &ZKXAppEventsManager::dispatchEvents));
}

void ZKXAppEventsManager::registerSessionEnd() {
    // The reset at the end of this method makes a second call do nothing as well.
    if (!sessionID_) return;
    auto& store = platform::SettingsStore::standard();
    // Only the identifier is held in memory, so the start date has to be read back before its key
    // is removed.
    ZKXDataProvider::addAppEventsWithSessionId(sessionID_, store.stringForKey(kSessionStartDateKey),
                                               nowText());
    store.removeObject(kSessionIdentifierKey);
    store.removeObject(kSessionStartDateKey);
    store.synchronize();
    sessionID_.reset();
}

void ZKXAppEventsManager::addAppPlaybackEventForRadioID(
    std::int64_t radioId, const std::optional<ZKXDate>& startDate, const std::optional<ZKXDate>& playDate,
    const std::optional<ZKXDate>& endDate, bool success, std::int64_t streamID,
    const std::optional<std::string>& streamURL, bool metadata, const std::optional<platform::Error>& error) {
    const ZKXDate end = now();
    // Stays 0 without a past play date; the try is still recorded, and equal totals before and
    // after cross no goal.
    double seconds = 0;
    // A play date ahead of the clock (the clock was set back) must not shrink the total.
    if (playDate && *playDate < end) seconds = std::chrono::duration<double>(end - *playDate).count();

    // Read before the increment, since goalReached compares both totals: 35950 stored plus a 90
    // second try gives 36040, which crosses 36000.
    const double before = ZKUDefaults::playTime();
    ZKUDefaults::incrementPlayTime(seconds);
    if (auto goal = ZKXListeningGoals::goalReached(before, before + seconds)) {
        sharedInstance()->delegate_.callOptional(ZKXAppEventsDelegate::kReachedGoalSelector,
                                                 &ZKXAppEventsDelegate::reachedGoal, *goal);
    }

    ZKXDataProvider::addAppPlaybackEventForRadioID(radioId, startDate, playDate, end, success, streamID,
                                                   streamURL, metadata, error);
}

void ZKXAppEventsManager::dispatchEvents() {
    // The flag starts as false, so a call before any session begin also deletes the events. It is
    // tested ahead of uploadInFlight_, so the deletion does not wait for a running upload.
    if (!shouldDispatchEvents_) {
        ZKXDataProvider::removeAllAppPlaybackEvents();
        ZKXDataProvider::removeAllAppUsageEvents();
        ZKXDataProvider::removeAllAppSongEvents();
        ZKXDataProvider::removeAllAppPodcastEvents();
        return;
    }
    // The upload in flight carries the rows a second one would read; its outcome decides them.
    if (uploadInFlight_) return;
    // Raised before the token is asked for, so a tick during that wait returns above. The catch
    // lowers it again so that a throw here does not block later uploads.
    uploadInFlight_ = true;
    try {
        ZKUDeviceServicesManager::sharedInstance()->requestDeviceTokenIfNeeded(
            platform::bindWeak(weak_from_this(), &ZKXAppEventsManager::uploadWithDeviceToken));
    } catch (...) {
        uploadInFlight_ = false;
        throw;
    }
}

void ZKXAppEventsManager::uploadWithDeviceToken(const std::string& deviceToken) {
    UploadedRows rows;
    // The tables are read only now that the token has arrived, so events recorded during the wait
    // are included. Each read also fills its row id, which bounds the later deletion.
    auto playback = ZKXDataProvider::allAppPlaybackEvents(rows.playback);
    auto podcasts = ZKXDataProvider::allAppPodcastEvents(rows.podcast);
    auto usages = ZKXDataProvider::allAppUsageEvents(rows.usage);
    auto songs = ZKXDataProvider::allAppSongEvents(rows.song);
    ZKXAppEventsBatch batch(playback, std::move(podcasts), std::move(usages), std::move(songs));
    if (batch.isEmpty()) {
        uploadInFlight_ = false;
        return;
    }

    json body = batch.eventLists();
    body["device_token"] = deviceToken;
    body["app_codename"] = ZKXConstraintManager::sharedInstance().appCodeName();
    body["user_token"] = ZKUDefaults::loginUserToken();
    body["app_version"] = platform::AppInfo::shortVersion();

    auto weak = weak_from_this();
    try {
        // The answer block captures the row ids by value, because it can run after this method has
        // returned and its locals are gone.
        statsManager_->engineWithPath(
            "statistics", ZKXorbelinAPIManager::PostData{std::move(body)},
            platform::bindWeak(weak,
                               [rows](ZKXAppEventsManager& self, const std::optional<json>& answer) {
                                   self.finishUpload(answer, rows);
                               }),
            // A failed request keeps the rows for the next upload.
            platform::bindWeak(weak, [](ZKXAppEventsManager& self, const platform::Error&) {
                self.uploadInFlight_ = false;
            }));
    } catch (...) {
        uploadInFlight_ = false;
        throw;
    }
}

void ZKXAppEventsManager::finishUpload(const std::optional<json>& answer, const UploadedRows& rows) {
    uploadInFlight_ = false;
    if (uploadRefused(answer)) return;
    // The ids come from the table reads and not from the merged batch, so tries dropped by merging
    // are deleted too. If playback was read up to row 40 and rows 41 to 43 arrived meanwhile,
    // those three stay.
    ZKXDataProvider::removeAllAppPlaybackEvents(rows.playback);
    ZKXDataProvider::removeAllAppPodcastEvents(rows.podcast);
    ZKXDataProvider::removeAllAppUsageEvents(rows.usage);
    ZKXDataProvider::removeAllAppSongEvents(rows.song);
}
