/*
 * Reads session boundaries from database rows and folds them into one upload item per session.
 * Order matters only between events of the same session and kind, and for the order of the items.
 */
#include "ZKXDataProvider/entities/ENTAppUsageEvent.h"

#include <map>

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTAppUsageEvent::description() const {
    return "<ENTAppUsageEvent " + std::string(startUp ? "END" : "BEGIN") + " session with ID " +
           ENTFormat::orNull(sessionId) + " at " + ENTFormat::orNull(date) + ">";
}

std::shared_ptr<ENTAppUsageEvent> ENTAppUsageEvent::createAppUsageEventFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto event = std::make_shared<ENTAppUsageEvent>();
    event->sessionId = ZKXRowValue::text(*row, "session_id");
    event->date = ZKXRowValue::text(*row, "date");
    event->startUp = ZKXRowValue::truth(*row, "startup");
    return event;
}

std::vector<std::shared_ptr<ENTAppUsageEvent>> ENTAppUsageEvent::createAppUsageEventsFromDB(
    const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTAppUsageEvent::createAppUsageEventFromDB);
}

nlohmann::json ENTAppUsageEvent::jsonDataFromAppUsageEvents(
    const std::vector<std::shared_ptr<ENTAppUsageEvent>>& events) {
    auto items = nlohmann::json::array();
    std::map<std::string, std::size_t> itemOfSession;
    for (const auto& event : events) {
        // A boundary without a session has no item to belong to.
        if (!event || !event->sessionId) continue;
        // The size is taken before the push, so it is the index the new item will get; a known
        // session keeps its first index. For begin A, begin B, end A, the last event goes back to
        // item 0. An index stays valid when the array grows, which a reference would not.
        auto [found, isNew] = itemOfSession.try_emplace(*event->sessionId, items.size());
        if (isNew) items.push_back({{"start_date", ""}, {"end_date", ""}});
        items[found->second][event->startUp ? "end_date" : "start_date"] = event->date.value_or("");
    }
    return items;
}
