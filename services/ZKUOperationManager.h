#pragma once
// The queue of favourites changes that did not reach the service, kept in the operations table of
// the user database so that it survives restarts. Each queued operation keeps the request item it
// came from and is sent again, unchanged and before anything else, with the next favourites request.
//
// One entry per item (kind and id): a later change of an item replaces its queued one, so a failed
// add followed by a failed remove leaves only the remove. Items that a failed flush puts back never
// replace a change queued while the flush was on its way, which is newer.
//
// Threads: main thread only. The shared instance lives for the process; tests replace it with
// ScopedSharedInstanceForTesting. Throws std::bad_alloc and what the web-service client throws when
// a request cannot be started.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "ZKXDataProvider/entities/ENTOperation.h"
#include "platform/SharedInstance.h"

class ZKUOperationManager : public std::enable_shared_from_this<ZKUOperationManager> {
public:
    // Object types of the queue.
    static constexpr std::int64_t kTypeRadio = 1;
    static constexpr std::int64_t kTypePodcast = 2;
    static constexpr std::int64_t kTypeMusic = 3;
    static constexpr std::int64_t kTypeAppMusic = 4;
    static constexpr std::int64_t kOperationAdd = 2;
    static constexpr std::int64_t kOperationRemove = 1;

    // Whether a new operation replaces a queued one of the same item.
    enum class Queued { Replace, Keep };

    static std::shared_ptr<ZKUOperationManager> sharedInstance();

    // The queue in sending order, read from the database on first use.
    std::vector<std::shared_ptr<ENTOperation>> operations();

    // Queues the change items of a failed request body ("get" and achievement items are not).
    void addOperation(const nlohmann::json& body, Queued queued = Queued::Replace);
    // Sends the whole queue in one request, emptying it first. An empty queue completes at once.
    // Success calls `completion`; a failure puts the items back and calls `onError`; a refusal of
    // the service drops them and calls `onError`. Exactly one of the two runs.
    void sendOperation(std::function<void()> completion, std::function<void()> onError);
    // Sends the queue, then runs `send` whatever that gave: a request whose answer replaces the
    // favourites here must never overtake a change still waiting in the queue.
    void sendQueuedThen(std::function<void()> send);
    // Empties the table and the list.
    void cleanOperation();

    // The operations of a request body's items: kind "radio" 1, "podcast" 2, "app_music" 4, "music"
    // 3 (tested in this order), type 2 for "add" and 1 otherwise, the body's "favorites_timestamp",
    // and the item itself. Items without a kind or id are left out.
    static std::vector<std::shared_ptr<ENTOperation>> createOperationsFromDictionary(
        const nlohmann::json& body);
    static std::optional<nlohmann::json> createDictionaryFromOperation(const ENTOperation& operation);

    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKUOperationManager>::ScopedReplacement;

private:
    std::optional<std::vector<std::shared_ptr<ENTOperation>>> operations_;
};
