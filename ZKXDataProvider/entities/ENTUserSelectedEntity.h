#pragma once
// A favourite or recent entry with its item. The three subclasses read the
// entries of one item kind; an entry whose item reader gives nothing (a
// hidden station, for one) is left out, never returned without item.
//
// Threads: plain value; read from several threads once no thread writes it.
// Nothing throws apart from allocation failure.

#include <cstdint>
#include <memory>
#include <optional>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTBase.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"

class ENTUserSelectedEntity {
public:
    virtual ~ENTUserSelectedEntity() = default;

    // The station, podcast or kept chart song.
    std::shared_ptr<ENTStreamableObject> object;
    // When the entry was stored, as the store's timestamp column holds it.
    std::optional<std::int64_t> timestamp;

    // Newest first: OrderedAscending when this entry's timestamp is greater
    // than the other's (an absent timestamp counts as 0).
    ENTComparisonResult compare(const ENTUserSelectedEntity& other) const;

protected:
    // An entry of type Entry with `item` and the row's "timestamp"; none
    // without row or item.
    template <class Entry>
    static std::shared_ptr<Entry> entryFromDB(const ZKXDatabaseRow* row,
                                              std::shared_ptr<ENTStreamableObject> item) {
        if (!row || !item) return nullptr;
        auto entry = std::make_shared<Entry>();
        entry->object = std::move(item);
        entry->timestamp = ZKXRowValue::integer(*row, "timestamp");
        return entry;
    }
};
