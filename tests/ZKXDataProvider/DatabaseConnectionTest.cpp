/*
 * Exercises the SQLite layers from the bottom up: the raw connection and statement owners, then
 * ZKXDatabase, then the queue that hands one database to blocks. The lower owners report errors by
 * throwing, while ZKXDatabase returns a false result and keeps the last error code and message for
 * the caller to read. Most of the tests work in memory; the queue test needs a file in a temporary
 * folder. Row counts after each step show which writes survived a rollback, a save point or an
 * exception.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/database/ZKXDatabaseQueue.h"
#include "ZKXDataProvider/sqlite/Connection.h"
#include "ZKXDataProvider/sqlite/SqliteError.h"
#include "ZKXDataProvider/sqlite/Statement.h"
#include "tests/support/TempDir.h"

namespace {

std::unique_ptr<ZKXDatabase> memoryDatabase() {
    auto db = ZKXDatabase::open(":memory:", ZKXDatabase::OpenMode::ReadWriteCreate);
    EXPECT_TRUE(db);
    return db;
}

// Collects the whole result before returning, so no statement stays open in the caller. A query
// that cannot be started marks the test as failed and gives no rows, which lets the caller go on
// without a null check.
ZKXDatabaseRows rowsOf(ZKXDatabase& db, const std::string& sql, const ZKXDatabaseArguments& arguments = {}) {
    ZKXDatabaseRows rows;
    auto result = db.executeQuery(sql, arguments);
    EXPECT_TRUE(result) << db.lastErrorMessage();
    if (!result) return rows;
    while (result->next()) rows.push_back(result->resultDictionary());
    return rows;
}

TEST(SqliteOwners, ErrorsCarryCodeAndStatementAndStatementsResetAtScopeEnd) {
    auto connection = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        sqlite::Statement::prepare(connection, "SELEC 1");
        FAIL() << "a statement that does not compile throws";
    } catch (const sqlite::Error& e) {
        EXPECT_EQ(e.code(), SQLITE_ERROR);
        EXPECT_EQ(e.statement(), "SELEC 1");
    }
    EXPECT_THROW(sqlite::Connection::open("/nonexistent/folder/x.sqlite", SQLITE_OPEN_READONLY),
                 sqlite::Error);

    auto statement = sqlite::Statement::prepare(connection, "SELECT ?");
    {
        // The reset at the end of this block must both rewind the statement and clear its
        // bindings. Without the rewind the next step would continue the old run instead of giving
        // a row; without the clearing the old text would show up again.
        sqlite::ScopedReset reset(statement);
        statement.bindText(1, "kept only inside the scope");
        ASSERT_EQ(statement.step(), SQLITE_ROW);
        EXPECT_EQ(statement.columnText(0), "kept only inside the scope");
    }
    ASSERT_EQ(statement.step(), SQLITE_ROW);
    EXPECT_EQ(statement.columnType(0), SQLITE_NULL);  // bindings cleared, statement rewound
}

TEST(ZKXDatabase, RowsAreKeyedByResultColumnNames) {
    auto db = memoryDatabase();
    // Seven result columns give six entries, because the two named "a" share one key. The unnamed
    // literal 0 is keyed by its own text, "0".
    auto rows = rowsOf(*db, "SELECT 0, 1 AS a, 2 AS a, NULL AS n, 1.5 AS f, 'text' AS t, x'00ff' AS b");
    ASSERT_EQ(rows.size(), 1u);
    const ZKXDatabaseRow expected = {
        {"0", std::int64_t{0}},     {"a", std::int64_t{2}},  // the later of two columns named "a"
        {"n", ZKXDatabaseNull{}},   {"f", 1.5},
        {"t", std::string("text")}, {"b", ZKXDatabaseBlob{0x00, 0xff}}};
    EXPECT_EQ(rows[0], expected);

    auto result = db->executeQuery("SELECT 7 AS seven, NULL AS absent");
    ASSERT_TRUE(result) << db->lastErrorMessage();
    EXPECT_TRUE(result->resultDictionary().empty());  // before the first row
    ASSERT_TRUE(result->next());
    EXPECT_EQ(result->columnCount(), 2);
    // The integer 7 is read as text. A NULL value and an unknown column name both give nullopt, so
    // this call alone cannot tell them apart.
    EXPECT_EQ(result->stringForColumn("seven"), "7");
    EXPECT_EQ(result->stringForColumn("absent"), std::nullopt);
    EXPECT_EQ(result->stringForColumn("unknown"), std::nullopt);
    EXPECT_FALSE(result->next());
    EXPECT_FALSE(result->failed());
}

TEST(ZKXDatabase, ArgumentsAreBoundInOrderAndCountsMustMatch) {
    auto db = memoryDatabase();
    ASSERT_TRUE(
        db->executeStatements("CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 'x'), (2, 'y'), (3, 'z');"));
    const std::string sql = "SELECT b FROM t WHERE a >= ? AND a <= ? ORDER BY a";
    EXPECT_EQ(rowsOf(*db, sql, {std::int64_t{2}, std::int64_t{3}}).size(), 2u);
    // The cached statement comes back with its old values cleared.
    auto one = rowsOf(*db, sql, {std::int64_t{1}, std::int64_t{1}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(ZKXRowValue::text(one[0], "b"), "x");

    // One value for two placeholders is refused, and so are three values for two placeholders
    // below. SQLite itself would treat an unbound placeholder as NULL, so the count has to be
    // checked before the statement runs.
    EXPECT_FALSE(db->executeQuery(sql, {std::int64_t{1}}));
    EXPECT_NE(db->lastErrorCode(), 0);
    EXPECT_FALSE(db->executeUpdate("INSERT INTO t VALUES (?, ?)", {std::int64_t{1}, std::string("a"), 3.0}));
    EXPECT_FALSE(db->executeQuery("SELECT * FROM missing"));
    EXPECT_EQ(db->lastErrorMessage(), "no such table: missing");
    EXPECT_TRUE(db->executeUpdate("INSERT INTO t VALUES (?, ?)", {std::int64_t{4}, ZKXDatabaseNull{}}));
    // A successful call sets the code back to 0; the error of the missing table must not linger.
    EXPECT_EQ(db->lastErrorCode(), 0);

    // The same text open twice at once gets two statements.
    auto outer = db->executeQuery("SELECT a FROM t ORDER BY a");
    ASSERT_TRUE(outer && outer->next());
    auto inner = db->executeQuery("SELECT a FROM t ORDER BY a");
    // The inner result moves on to the second row while the outer one stays on the first. With one
    // shared statement both would read the same row.
    ASSERT_TRUE(inner && inner->next() && inner->next());
    EXPECT_EQ(ZKXRowValue::integer(outer->resultDictionary(), "a"), 1);
    EXPECT_EQ(ZKXRowValue::integer(inner->resultDictionary(), "a"), 2);
}

TEST(ZKXDatabase, TransactionsAndSavePoints) {
    auto db = memoryDatabase();
    ASSERT_TRUE(db->executeStatements("CREATE TABLE t(a)"));
    ASSERT_TRUE(db->beginTransaction());
    EXPECT_TRUE(db->isInTransaction());
    db->executeUpdate("INSERT INTO t VALUES (1)");
    ASSERT_TRUE(db->rollback());
    EXPECT_FALSE(db->isInTransaction());
    EXPECT_TRUE(rowsOf(*db, "SELECT * FROM t").empty());

    ASSERT_TRUE(db->beginTransaction());
    db->executeUpdate("INSERT INTO t VALUES (1)");
    // The quotes and the space in the name check that it is escaped as an SQL identifier in all
    // three save point calls.
    ASSERT_TRUE(db->startSavePoint("inner \"one\""));
    db->executeUpdate("INSERT INTO t VALUES (2)");
    // Rolling back to a save point undoes the insert of 2 but leaves the save point itself open,
    // so it still has to be released before the commit. Only the row 1 is left.
    ASSERT_TRUE(db->rollbackToSavePoint("inner \"one\""));
    ASSERT_TRUE(db->releaseSavePoint("inner \"one\""));
    ASSERT_TRUE(db->commit());
    EXPECT_EQ(rowsOf(*db, "SELECT * FROM t").size(), 1u);

    // Calls on a closed database must fail through their return value.
    db->close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(db->executeQuery("SELECT 1"));
    EXPECT_FALSE(db->executeUpdate("SELECT 1"));
}

TEST(ZKXDatabaseQueue, RunsBlocksInOrderAndNestsWithoutDeadlock) {
    zkxtest::TempDir dir;
    auto queue = ZKXDatabaseQueue::databaseQueueWithPath(dir / "q.sqlite");
    ASSERT_TRUE(queue);
    // The folder is missing, so the file cannot be created and the factory gives a null queue.
    EXPECT_FALSE(ZKXDatabaseQueue::databaseQueueWithPath(dir / "missing" / "q.sqlite"));
    queue->inDatabase([](ZKXDatabase& db) { ASSERT_TRUE(db.executeStatements("CREATE TABLE t(a)")); });

    // Blocks from several threads run one at a time.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                queue->inDatabase([&](ZKXDatabase& db) {
                    // The counter goes above 1 only if a second block enters before the first has
                    // left; the flag remembers that even after the counter falls again.
                    if (++inside > 1) overlapped = true;
                    db.executeUpdate("INSERT INTO t VALUES (?)", {std::int64_t{t * 100 + i}});
                    --inside;
                });
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(overlapped);

    // A transaction whose block runs another transaction and a plain block on the same queue.
    bool innerCommitted = true;
    // The outer block empties the table, the inner transaction inserts -1 and asks for a rollback,
    // and the plain block inserts -2. Only the inner insert may be undone: the delete and -2 are
    // committed with the outer transaction, which leaves one row.
    bool committed = queue->inTransaction([&](ZKXDatabase& db, bool&) {
        db.executeUpdate("DELETE FROM t");
        innerCommitted = queue->inTransaction([](ZKXDatabase& inner, bool& rollback) {
            inner.executeUpdate("INSERT INTO t VALUES (-1)");
            rollback = true;
        });
        queue->inDatabase([](ZKXDatabase& inner) { inner.executeUpdate("INSERT INTO t VALUES (-2)"); });
    });
    EXPECT_TRUE(committed);
    EXPECT_FALSE(innerCommitted);
    queue->inDatabase([](ZKXDatabase& db) { EXPECT_EQ(rowsOf(db, "SELECT a FROM t").size(), 1u); });

    // A block that throws is rolled back and the exception reaches the caller.
    EXPECT_THROW(queue->inTransaction([](ZKXDatabase& db, bool&) {
        // The delete would empty the table if it were kept, so the one row found afterwards proves
        // the rollback.
        db.executeUpdate("DELETE FROM t");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    queue->inDatabase([](ZKXDatabase& db) {
        // A transaction left open by the exception would swallow the work of later blocks on the
        // same connection.
        EXPECT_FALSE(db.isInTransaction());
        EXPECT_EQ(rowsOf(db, "SELECT a FROM t").size(), 1u);
    });

    queue->close();
    queue->inDatabase([](ZKXDatabase& db) { EXPECT_FALSE(db.executeQuery("SELECT 1")); });
}

}  // namespace
