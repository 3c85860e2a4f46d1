#include "services/ZKUAlarmManager.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/Log.h"
#include "platform/runloop/Clock.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Paths.h"
#include "platform/text/DateFormatter.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kAlarmAlertAction = "Start Orbelin";

struct InMemory {
    std::mutex mutex;
    std::shared_ptr<ENTAlarm> alarm;
};

InMemory& inMemory() {
    static InMemory slot;
    return slot;
}

ZKXDate wallNow() {
    return platform::Clock::current()->wallNow();
}

// The alarm's time `days` calendar days after the day of `now`. Days are counted from noon, which
// a whole number of 24 hours always moves to the intended day whatever daylight-saving change lies
// between, and the alarm keeps its hour and minute on that day.
ZKXDate alarmTimeDaysAhead(const ENTAlarm& alarm, ZKXDate now, int days) {
    ENTAlarm noon;
    noon.hour = 12;
    return alarm.date(noon.date(now) + days * 24h);
}

std::tm localTime(ZKXDate date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

// 0 for Sunday to 6 for Saturday, in the device's time zone.
int weekdayIndex(ZKXDate date) {
    return localTime(date).tm_wday;
}

// Every week at the date's weekday and time of day, in the device's time zone.
platform::CalendarTrigger weeklyAt(ZKXDate date) {
    const auto local = localTime(date);
    return {.weekday = local.tm_wday + 1, .hour = local.tm_hour, .minute = local.tm_min};
}

// Every week at the first ring's weekday and the alarm's own time: a first ring that falls into a
// daylight-saving gap, and so comes an hour later, does not move the later ones.
platform::CalendarTrigger weeklyAt(ZKXDate firstRing, const ENTAlarm& alarm) {
    auto trigger = weeklyAt(firstRing);
    const platform::CalendarTrigger own{
        .weekday = trigger.weekday, .hour = alarm.hour, .minute = alarm.minute};
    return own.isValid() ? own : trigger;
}

void addRequest(platform::UserNotificationRequest request) {
    platform::UserNotificationCenter::current()->addNotificationRequest(
        std::move(request), [](std::optional<platform::Error> error) {
            if (error) {
                platform::log("add NotificationRequest failed: %s", error->localizedDescription().c_str());
            } else {
                platform::logDebug("add NotificationRequest succeeded!");
            }
        });
}

// A weekday of a repeating alarm: it rings every week, also across daylight-saving changes, which
// an interval would not.
void addDayRequest(ZKXDate firstRing, const std::string& identifier, const ZKUAlarmManager::BodyText& body,
                   const platform::CalendarTrigger& weekly) {
    addRequest({.identifier = identifier,
                .body = ZKUAlarmManager::notificationBody(firstRing, body),
                .soundName = ZKUAlarmManager::kAlarmSoundName,
                .calendarTrigger = weekly,
                .repeats = true});
}

std::optional<std::shared_ptr<ENTAlarm>> readAlarmFile(const fs::path& path) {
    const auto text = platform::AtomicFile::read(path);
    if (!text) return std::nullopt;
    auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    // Only an object is an alarm; anything else reads as no file.
    if (!parsed.is_object()) return std::nullopt;
    return ENTAlarm::createFromDictionary(parsed);
}

// The identifiers of the days of a repeating alarm.
bool isDayIdentifier(const std::string& identifier) {
    const auto identifiers = ZKUAlarmManager::identifiersForAlarm();
    return std::find(identifiers.begin() + 1, identifiers.end(), identifier) != identifiers.end();
}

}  // namespace

fs::path ZKUAlarmManager::alarmFilePath() {
    return platform::Paths::caches() / kAlarmFileName;
}

std::shared_ptr<ENTAlarm> ZKUAlarmManager::currentAlarm() {
    auto& slot = inMemory();
    std::lock_guard lock(slot.mutex);
    if (!slot.alarm) {
        if (auto read = readAlarmFile(alarmFilePath())) slot.alarm = std::move(*read);
    }
    return slot.alarm;
}

std::optional<std::string> ZKUAlarmManager::saveAlarm(const std::shared_ptr<ENTAlarm>& alarm) {
    if (!alarm) return std::nullopt;
    nlohmann::json stored = alarm->toDictionary();
    // A one-shot alarm without repeat days is stored with empty ones.
    if (!stored.contains("mRepeat")) stored["mRepeat"] = "";
    const auto path = alarmFilePath();
    platform::logDebug("%s", path.c_str());
    auto error = platform::AtomicFile::write(path, stored.dump());
    if (error) platform::log("ZKUAlarmManager: cannot write %s: %s", path.c_str(), error->c_str());
    auto& slot = inMemory();
    std::lock_guard lock(slot.mutex);
    slot.alarm = alarm;
    return error;
}

std::string ZKUAlarmManager::englishBody(const std::string& time) {
    return "It's " + time + ",  is time to wake up";
}

std::string ZKUAlarmManager::notificationBody(ZKXDate date, const BodyText& body) {
    return body(platform::DateFormatter("HH:mm").stringFromDate(date));
}

void ZKUAlarmManager::registerAlarm(const std::shared_ptr<ENTAlarm>& alarm, const BodyText& body) {
    cancelNotifications();
    if (!alarm || !alarm->isActive()) return;
    const ZKXDate now = wallNow();
    if (isDefaultDay(*alarm)) {
        ZKXDate date = alarm->date(now);
        if (date < now) date = alarmTimeDaysAhead(*alarm, now, 1);
        createNotificationForDate(date, kAlarmAlertAction, body);
        return;
    }
    const std::string days = alarm->repeatDays.value_or("");
    // One notification per chosen weekday, repeating every week: a week from today covers them all.
    for (int day = 0; day < kDaysInAWeek; ++day) {
        ZKXDate date = alarmTimeDaysAhead(*alarm, now, day);
        auto weekday = static_cast<std::size_t>(weekdayIndex(date));
        if (weekday >= days.size() || days[weekday] != '1') continue;
        // Today's time has passed: the first ring is a week later.
        const int first = date > now ? day : day + kDaysInAWeek;
        const ZKXDate ring = alarmTimeDaysAhead(*alarm, now, first);
        addDayRequest(ring, identifierToIndex(first), body, weeklyAt(ring, *alarm));
    }
}

void ZKUAlarmManager::createNotificationForDate(ZKXDate date, const std::string& andIdentifier,
                                                const BodyText& body) {
    const ZKXDate now = wallNow();
    if (date <= now) return;
    if (isDayIdentifier(andIdentifier)) {
        addDayRequest(date, andIdentifier, body, weeklyAt(date));
        return;
    }
    const double interval = std::chrono::duration<double>(date - now).count();
    addRequest({.identifier = andIdentifier,
                .body = notificationBody(date, body),
                .soundName = kAlarmSoundName,
                .timeInterval = std::max(interval, kMinimumTriggerInterval)});
}

void ZKUAlarmManager::cancelNotifications() {
    platform::UserNotificationCenter::current()->removePendingNotificationRequestsWithIdentifiers(
        identifiersForAlarm());
}

bool ZKUAlarmManager::isDefaultDay(const ENTAlarm& alarm) {
    return alarm.repeatDays.value_or("").find('1') == std::string::npos;
}

std::string ZKUAlarmManager::identifierToIndex(int index) {
    return std::string(kAlarmAlertAction) + " - " + std::to_string(index);
}

std::vector<std::string> ZKUAlarmManager::identifiersForAlarm() {
    std::vector<std::string> identifiers{kAlarmAlertAction};
    for (int day = 0; day < kScheduledDays; ++day) identifiers.push_back(identifierToIndex(day));
    return identifiers;
}

bool ZKUAlarmManager::isAlarmNotification(const platform::UserNotificationResponse& response) {
    return isAlarmNotificationIOS10(response.notification);
}

bool ZKUAlarmManager::isAlarmNotificationIOS10(const platform::UserNotification& notification) {
    auto identifiers = identifiersForAlarm();
    return std::find(identifiers.begin(), identifiers.end(), notification.request.identifier) !=
           identifiers.end();
}

std::string ZKUAlarmManager::alarmAlertAction() {
    return kAlarmAlertAction;
}

void ZKUAlarmManager::forgetAlarmForTesting() {
    auto& slot = inMemory();
    std::lock_guard lock(slot.mutex);
    slot.alarm = nullptr;
}
