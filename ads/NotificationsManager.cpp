/*
 * Replaces the pending reminders with a fresh set and recognises a reminder when one is delivered.
 * Scheduling, cancelling and recognising all build their identifiers from the same base, which is
 * what ties them together: a request made under another name would be neither cancelled nor
 * recognised. The texts are read separately and handed in by the caller.
 */
#include "ads/NotificationsManager.h"

#include <algorithm>
#include <random>

#include "platform/Log.h"

namespace {

constexpr const char* kTextKeys[] = {"remember_notification_message_1", "remember_notification_message_2",
                                     "remember_notification_message_3"};
// Indexes of identifiersForNotification() after the base.
constexpr int kIdentifierIndexes = 5;

// Returns a reference into the list, or to a static empty string, so the result stays valid after
// the call as long as the list does. The early return also protects the range below, whose upper
// bound is inclusive: with no texts, size() - 1 would wrap to a huge index.
const std::string& randomText(const std::vector<std::string>& texts) {
    static const std::string none;
    if (texts.empty()) return none;
    static std::mt19937 generator{std::random_device{}()};
    return texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(generator)];
}

}  // namespace

const std::vector<std::string>& NotificationsManager::rememberNotificationTexts() {
    // Built at the first call and kept, so a later change of the shared string table does not show
    // here.
    static const std::vector<std::string> texts = rememberNotificationTextsIn(*ui::Localization::shared());
    return texts;
}

std::vector<std::string> NotificationsManager::rememberNotificationTextsIn(const ui::Localization& table) {
    std::vector<std::string> texts;
    for (const char* key : kTextKeys) texts.push_back(table.text(key, ""));
    return texts;
}

void NotificationsManager::scheduleRememberNotification(const std::vector<std::string>& texts) {
    // Must come before the loop: the new requests reuse the cancelled identifiers, and cancelling
    // afterwards would remove them too.
    cancelRememberNotifications();
    const auto center = platform::UserNotificationCenter::current();
    for (int index = 0; index < kRememberNotificationCount; ++index) {
        platform::UserNotificationRequest request{
            .identifier = identifierToIndex(index),
            .body = randomText(texts),
            .timeInterval = (index + 1) * kRememberNotificationInterval,
        };
        // The answer comes after this iteration's request is gone, so the handler keeps its own
        // copies of the identifier and the interval. For index 2 that interval is 3 * 604800 =
        // 1814400 s.
        center->addNotificationRequest(
            request, [identifier = request.identifier,
                      interval = request.timeInterval](std::optional<platform::Error> error) {
                if (error) {
                    platform::log("add NotificationRequest failed!- %s - %f: %s", identifier.c_str(),
                                  interval, error->localizedDescription().c_str());
                } else {
                    platform::logDebug("add NotificationRequest succeeded!- %s - %f", identifier.c_str(),
                                       interval);
                }
            });
    }
}

void NotificationsManager::cancelRememberNotifications() {
    platform::UserNotificationCenter::current()->removePendingNotificationRequestsWithIdentifiers(
        identifiersForNotification());
}

std::string NotificationsManager::identifierToIndex(int index) {
    return std::string(kRememberNotificationIdentifier) + "_" + std::to_string(index);
}

// Gives six names, more than the three that are scheduled, so the bare base and the indexes 3 and
// 4 are cancelled and recognised as well.
std::vector<std::string> NotificationsManager::identifiersForNotification() {
    std::vector<std::string> identifiers{kRememberNotificationIdentifier};
    for (int index = 0; index < kIdentifierIndexes; ++index) identifiers.push_back(identifierToIndex(index));
    return identifiers;
}

bool NotificationsManager::isRememberNotification(const ui::LocalNotification& notification) {
    return notification.alertAction == kRememberNotificationIdentifier;
}

bool NotificationsManager::isRememberNotificationIOS10(const platform::UserNotification& notification) {
    const auto identifiers = identifiersForNotification();
    return std::find(identifiers.begin(), identifiers.end(), notification.request.identifier) !=
           identifiers.end();
}
