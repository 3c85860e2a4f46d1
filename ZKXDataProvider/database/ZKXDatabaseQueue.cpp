/*
 * Serialises the use of one connection by running each block synchronously on a serial queue.
 * inTransaction looks at the connection's own state to choose between a real transaction and, when
 * called from inside one, a savepoint. Both ways note the failure message before rolling back, and
 * both undo the block's work before passing its exception on.
 */
#include "ZKXDataProvider/database/ZKXDatabaseQueue.h"

#include <string>

namespace {
constexpr const char* kQueueLabel = "com.calderwood.Kestar.database";
}

ZKXDatabaseQueue::ZKXDatabaseQueue(std::filesystem::path path, std::unique_ptr<ZKXDatabase> database)
    : path_(std::move(path)), queue_(platform::Queue::serial(kQueueLabel)), database_(std::move(database)) {}

std::shared_ptr<ZKXDatabaseQueue> ZKXDatabaseQueue::databaseQueueWithPath(const std::filesystem::path& path,
                                                                          ZKXDatabase::OpenMode mode) {
    auto database = ZKXDatabase::open(path, mode);
    if (!database) return nullptr;
    return std::shared_ptr<ZKXDatabaseQueue>(new ZKXDatabaseQueue(path, std::move(database)));
}

void ZKXDatabaseQueue::inDatabase(const std::function<void(ZKXDatabase& db)>& block) {
    queue_.sync([&] { block(*database_); });
}

bool ZKXDatabaseQueue::inTransaction(const std::function<void(ZKXDatabase& db, bool& rollback)>& block,
                                     std::string* failure) {
    // Written on the queue and read after sync has returned, so it needs no lock.
    bool committed = false;
    queue_.sync([&] {
        ZKXDatabase& db = *database_;
        bool rollback = false;
        // Read before the rollback, which would replace it.
        auto noteFailure = [&] {
            if (failure) *failure = db.lastErrorMessage();
        };
        if (!db.isInTransaction()) {
            if (!db.beginTransaction()) return noteFailure();
            try {
                block(db, rollback);
            } catch (...) {
                db.rollback();
                throw;
            }
            if (rollback) {
                noteFailure();
                db.rollback();
            } else {
                committed = db.commit();
                if (!committed) {
                    noteFailure();
                    // A COMMIT that fails can leave the transaction open; without this rollback
                    // the next call would take it for an outer transaction and nest inside it.
                    db.rollback();
                }
            }
            return;
        }
        // Nested inside a transaction that a block of this queue runs.
        const std::string name = "zkx_nested_" + std::to_string(++savePointDepth_);
        // Lowers the depth on each way out, exceptions included. The first nested call uses
        // zkx_nested_1 and one inside it zkx_nested_2.
        struct Depth {
            int& depth;
            ~Depth() { --depth; }
        } depth{savePointDepth_};
        if (!db.startSavePoint(name)) return noteFailure();
        try {
            block(db, rollback);
        } catch (...) {
            db.rollbackToSavePoint(name);
            db.releaseSavePoint(name);
            throw;
        }
        if (rollback) {
            noteFailure();
            db.rollbackToSavePoint(name);
        }
        // The release comes first in the condition because it must run after a rollback too. True
        // means only that the work joined the outer transaction, which may still be rolled back.
        committed = db.releaseSavePoint(name) && !rollback;
        if (!committed && !rollback) noteFailure();
    });
    return committed;
}

void ZKXDatabaseQueue::close() {
    queue_.sync([&] { database_->close(); });
}
