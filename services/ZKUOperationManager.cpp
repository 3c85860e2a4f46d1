/*
 * Stores favourites changes that were not delivered and sends them again as one batch. The
 * database table is the lasting copy and operations_ a cached list of it: reading fills the cache,
 * adding drops it, and cleaning leaves it present but empty. sendOperation takes the whole queue
 * out before it hands the items to the synchronise manager, and a failed request brings its body
 * back through addOperation, the same way in as for new changes.
 */
#include "services/ZKUOperationManager.h"

#include <memory>
#include <utility>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/Log.h"
#include "services/ZKUFavoriteSynchroniseManager.h"
#include "services/ZKUServiceAnswer.h"

namespace {

using nlohmann::json;

// The add or remove type is left out on purpose of the comparison: an add and a remove of radio 7
// are the same item, so only one of them can be queued.
bool sameItem(const ENTOperation& a, const ENTOperation& b) {
    return a.objectID == b.objectID && a.objectType == b.objectType;
}

}  // namespace

std::shared_ptr<ZKUOperationManager> ZKUOperationManager::sharedInstance() {
    return platform::SharedInstance<ZKUOperationManager>::get(
        [] { return std::make_shared<ZKUOperationManager>(); });
}

std::vector<std::shared_ptr<ENTOperation>> ZKUOperationManager::operations() {
    // An unset optional means not read yet, while a set but empty list means a known empty queue,
    // which spares another database read.
    if (!operations_) operations_ = ZKXDataProvider::allOperation();
    return *operations_;
}

std::vector<std::shared_ptr<ENTOperation>> ZKUOperationManager::createOperationsFromDictionary(
    const json& body) {
    std::vector<std::shared_ptr<ENTOperation>> created;
    if (!body.is_object()) return created;
    auto items = body.find("operations");
    if (items == body.end() || !items->is_array()) return created;
    // The timestamp belongs to the whole body, so every operation created from it gets the same
    // value, or none.
    std::optional<std::int64_t> timestamp;
    if (auto stamp = body.find("favorites_timestamp"); stamp != body.end())
        timestamp = ZKUServiceAnswer::integerValue(*stamp);

    static constexpr std::pair<const char*, std::int64_t> kKinds[] = {{"radio", kTypeRadio},
                                                                      {"podcast", kTypePodcast},
                                                                      {"app_music", kTypeAppMusic},
                                                                      {"music", kTypeMusic}};
    for (const auto& item : *items) {
        if (!item.is_object()) continue;
        auto element = item.find("element");
        if (element == item.end() || !element->is_object()) continue;
        // The first kind present decides, even when its id cannot be read: an element with an
        // unreadable "radio" and a "music" of 5 gives no operation, because the break stands
        // outside the id test.
        for (const auto& [key, type] : kKinds) {
            auto id = element->find(key);
            if (id == element->end()) continue;
            if (auto objectID = ZKUServiceAnswer::integerValue(*id)) {
                auto operation = std::make_shared<ENTOperation>();
                operation->objectID = objectID;
                operation->objectType = type;
                // Anything but the text "add" counts as a remove, including a missing action.
                auto action = item.find("action");
                const bool add = action != item.end() && action->is_string() && *action == "add";
                operation->operationType = add ? kOperationAdd : kOperationRemove;
                operation->timestamp = timestamp;
                operation->element = item;
                created.push_back(std::move(operation));
            }
            break;
        }
    }
    return created;
}

std::optional<json> ZKUOperationManager::createDictionaryFromOperation(const ENTOperation& operation) {
    return operation.element;
}

void ZKUOperationManager::addOperation(const json& body, Queued queued) {
    // With Keep, this list shows what was queued while the request was under way. If an add of
    // radio 7 fails after a remove of radio 7 was queued, the remove is found here and the old add
    // is skipped.
    auto current = operations();
    for (const auto& operation : createOperationsFromDictionary(body)) {
        if (queued == Queued::Keep) {
            bool alreadyQueued = false;
            for (const auto& existing : current)
                alreadyQueued = alreadyQueued || sameItem(*existing, *operation);
            if (alreadyQueued) continue;
        }
        // The table holds one row per item: writing replaces the queued one.
        ZKXDataProvider::addOperation(operation);
    }
    // The rows changed behind the cached list, so the next operations() call must read the table
    // again.
    operations_.reset();
}

void ZKUOperationManager::sendQueuedThen(std::function<void()> send) {
    // The same block serves both outcomes, and since exactly one of them runs, it runs once.
    sendOperation(send, send);
}

void ZKUOperationManager::sendOperation(std::function<void()> completion, std::function<void()> onError) {
    auto queue = operations();
    if (queue.empty()) {
        if (completion) completion();
        return;
    }
    std::vector<json> items;
    for (const auto& operation : queue) {
        if (auto item = createDictionaryFromOperation(*operation)) items.push_back(std::move(*item));
    }
    // Emptied before the request starts, so that whatever is in the queue when a failure returns
    // was added later and wins over the returned items.
    cleanOperation();
    // Taken before the move below, which leaves the vector without its items; the refusal message
    // still needs the number.
    const auto count = items.size();
    ZKUFavoriteSynchroniseManager::sendOperations(
        std::move(items),
        [completion](const json&) {
            if (completion) completion();
        },
        [weak = weak_from_this(), onError](const json& body) {
            // The items go back, behind anything queued meanwhile, which is newer.
            if (auto self = weak.lock()) self->addOperation(body, Queued::Keep);
            // Runs after the items are back, so a block that looks at the queue finds them there.
            // It also runs when the manager no longer exists.
            if (onError) onError();
        },
        [onError, count] {
            platform::log("ZKUOperationManager: the service refused %zu pending favourites operations",
                          count);
            if (onError) onError();
        });
}

void ZKUOperationManager::cleanOperation() {
    ZKXDataProvider::removeAllOperation();
    operations_ = std::vector<std::shared_ptr<ENTOperation>>();
}
