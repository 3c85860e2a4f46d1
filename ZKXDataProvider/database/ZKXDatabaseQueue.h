#pragma once
// The connection queue: one open ZKXDatabase together with the one serial
// queue on which alone it is used. Every statement of the system runs through
// inDatabase() or inTransaction(), in the order the calls reach the queue.
//
// Threads: every member may be called from any thread. A call made from a
// block already running on this queue runs inline (no deadlock); an
// inTransaction() nested that way runs inside a savepoint of the outer
// transaction. The blocks run on the queue's thread and may throw: the
// exception reaches the caller (an inTransaction() block that throws is
// rolled back first). open() throws std::system_error when the queue's thread
// cannot start.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "platform/runloop/Queue.h"

class ZKXDatabaseQueue {
public:
    // Opens (or, by default, creates) the file at `path` with its own serial
    // queue; none when the file cannot be opened.
    static std::shared_ptr<ZKXDatabaseQueue> databaseQueueWithPath(
        const std::filesystem::path& path,
        ZKXDatabase::OpenMode mode = ZKXDatabase::OpenMode::ReadWriteCreate);

    const std::filesystem::path& path() const { return path_; }

    // Runs `block` with the connection on the queue and waits for it.
    void inDatabase(const std::function<void(ZKXDatabase& db)>& block);

    // Runs `block` inside one transaction on the queue and waits; commits
    // unless the block sets `rollback` (or fails to begin). Answers whether
    // the work was committed; when it was not, `failure` (when given) gets the
    // connection's last error message, that of the statement that failed.
    bool inTransaction(const std::function<void(ZKXDatabase& db, bool& rollback)>& block,
                       std::string* failure = nullptr);

    // Closes the connection on the queue; later blocks get a closed
    // connection whose statements fail.
    void close();

    // True while the caller runs as work of this queue.
    bool isCurrent() const { return queue_.isCurrent(); }

private:
    ZKXDatabaseQueue(std::filesystem::path path, std::unique_ptr<ZKXDatabase> database);

    std::filesystem::path path_;
    platform::Queue queue_;
    // Touched only on queue_.
    std::unique_ptr<ZKXDatabase> database_;
    int savePointDepth_ = 0;
};
