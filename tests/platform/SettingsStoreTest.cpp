/*
 * Exercises the settings store on property list files in temporary folders: how values convert
 * when read, how defaults and waiting writes lie over the file, and what survives crashes, corrupt
 * files and failed writes. A store answers from memory at once and writes later, so tests
 * synchronize it before looking at the disk, either by decoding the file directly or through a
 * second store on the same path. Tests of the delay install a virtual clock before they make a
 * store. The kill test starts this same binary again as the writer, told by an environment
 * variable which file to use.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/storage/PropertyListCodec.h"
#include "platform/storage/SettingsStore.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/support/BinaryPlistBuilder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EndedProcess.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Wait.h"

namespace {

using nlohmann::json;
using platform::PropertyListCodec;
using platform::SettingsStore;
namespace fs = std::filesystem;

constexpr std::int64_t kIntegerMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kIntegerMin = std::numeric_limits<std::int64_t>::min();

// A file that is missing or cannot be opened reads as an empty string, not as an error.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Overwrites the file in place, unlike the store, which renames a finished temporary over it.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// What the file holds, read without a store.
json fileContents(const fs::path& file) {
    auto decoded = PropertyListCodec::decode(readBytes(file));
    // A text instead of a failure: it equals no expected dictionary, shows up in the message, and
    // lets polling loops simply try again.
    return decoded ? *decoded : json("unreadable");
}

fs::path withSuffix(fs::path file, const char* suffix) {
    // Appends to the name without a separator: test.plist and .corrupt give test.plist.corrupt.
    file += suffix;
    return file;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    platform::ScopedSettingsForTesting settings_;
    // Needs settings_ to be constructed first, so the order of these two members matters.
    fs::path file_ = settings_.folder() / "test.plist";
};

TEST_F(SettingsStoreTest, ReadsConvertValuesAsThePlatformDoes) {
    struct Case {
        const char* name;
        json stored;  // null: nothing stored
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
        std::optional<std::string> asString;
    };
    // Text counts as true by its first letter, as in YES or Tuesday, or by a whole number other
    // than zero at its start: 007 is true, 0.5 is false. Integers stop at the first character that
    // is no digit while reals take the exponent too, so 1e3 reads as 1 and as 1000. Values outside
    // the integers are clamped to the nearest limit, and reals lose their fraction toward zero,
    // -2.9 giving -2. Lists, dictionaries, data and dates convert to nothing.
    const Case cases[] = {
        {"nothing", nullptr, false, 0, 0, std::nullopt},
        {"true", true, true, 1, 1, "1"},
        {"false", false, false, 0, 0, "0"},
        {"integer", 42, true, 42, 42, "42"},
        {"negative integer", -7, true, -7, -7, "-7"},
        {"zero", 0, false, 0, 0, "0"},
        {"largest integer", kIntegerMax, true, kIntegerMax, 9223372036854775807.0, "9223372036854775807"},
        {"real", 2.5, true, 2, 2.5, "2.5"},
        {"negative real", -2.9, true, -2, -2.9, "-2.9"},
        {"small real", 0.1, true, 0, 0.1, "0.1"},
        {"real zero", 0.0, false, 0, 0, "0"},
        {"huge real", 1e30, true, kIntegerMax, 1e30, "1e+30"},
        {"huge negative real", -1e30, true, kIntegerMin, -1e30, "-1e+30"},
        {"YES", "YES", true, 0, 0, "YES"},
        {"yes", "yes", true, 0, 0, "yes"},
        {"true text", "true", true, 0, 0, "true"},
        {"T for anything", "Tuesday", true, 0, 0, "Tuesday"},
        {"NO", "NO", false, 0, 0, "NO"},
        {"false text", "false", false, 0, 0, "false"},
        {"empty text", "", false, 0, 0, ""},
        {"one", "1", true, 1, 1, "1"},
        {"zero text", "0", false, 0, 0, "0"},
        {"leading zeros", "007", true, 7, 7, "007"},
        {"blanks and trailing letters", "  42abc", true, 42, 42, "  42abc"},
        {"decimal text", "3.9", true, 3, 3.9, "3.9"},
        {"fraction below one", "0.5", false, 0, 0.5, "0.5"},
        {"plus sign", "+5", true, 5, 5, "+5"},
        {"exponent", "1e3", true, 1, 1000, "1e3"},
        {"negative with exponent", "-12.5e1 dB", true, -12, -125, "-12.5e1 dB"},
        {"dangling exponent", "2e", true, 2, 2, "2e"},
        {"bare point", ".5", false, 0, 0.5, ".5"},
        {"beyond the integers", "99999999999999999999", true, kIntegerMax, 1e20, "99999999999999999999"},
        {"below the integers", "-99999999999999999999", true, kIntegerMin, -1e20, "-99999999999999999999"},
        {"beyond the reals", "1e999", true, 1, HUGE_VAL, "1e999"},
        {"letters", "abc", false, 0, 0, "abc"},
        {"exponent alone", "e5", false, 0, 0, "e5"},
        {"list", {1, 2}, false, 0, 0, std::nullopt},
        {"dictionary", {{"a", 1}}, false, 0, 0, std::nullopt},
        {"data", PropertyListCodec::dataValue({1}), false, 0, 0, std::nullopt},
        {"date", PropertyListCodec::dateValue(SettingsStore::Date()), false, 0, 0, std::nullopt},
    };
    SettingsStore writer(file_);
    // Stays open through all cases, so it must also notice each time that the file was replaced.
    SettingsStore reader(file_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writer.setObject("key", c.stored);
        // Without this the value would still wait in the writer's memory and the reader would
        // answer with the case before.
        writer.synchronize();
        // The writer answers from memory; the reader reads back the file.
        for (const SettingsStore* store : {&writer, &reader}) {
            EXPECT_EQ(store->boolForKey("key"), c.asBool);
            EXPECT_EQ(store->integerForKey("key"), c.asInteger);
            EXPECT_EQ(store->doubleForKey("key"), c.asDouble);
            EXPECT_EQ(store->stringForKey("key"), c.asString);
        }
    }
}

TEST_F(SettingsStoreTest, TypedReadersAnswerOnlyForTheirType) {
    auto when = SettingsStore::Date(std::chrono::seconds(1700000000));
    struct Case {
        const char* name;
        json stored;
        bool isArray, isDictionary, isData, isDate;
    };
    // Empty collections still count as their type, and the text [1] is not parsed into a list.
    const Case cases[] = {
        {"list", {1, "a"}, true, false, false, false},
        {"empty list", json::array(), true, false, false, false},
        {"dictionary", {{"a", 1}}, false, true, false, false},
        {"empty dictionary", json::object(), false, true, false, false},
        {"data", PropertyListCodec::dataValue({9, 8}), false, false, true, false},
        {"date", PropertyListCodec::dateValue(when), false, false, false, true},
        {"text", "[1]", false, false, false, false},
        {"number", 1, false, false, false, false},
    };
    SettingsStore store(file_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.setObject("key", c.stored);
        store.synchronize();
        // A store opened afresh has only the file to go by, so the type itself must survive
        // encoding and decoding.
        SettingsStore reopened(file_);
        EXPECT_EQ(reopened.objectForKey("key"), c.stored);
        EXPECT_EQ(reopened.arrayForKey("key").has_value(), c.isArray);
        EXPECT_EQ(reopened.dictionaryForKey("key").has_value(), c.isDictionary);
        EXPECT_EQ(reopened.dataForKey("key").has_value(), c.isData);
        EXPECT_EQ(reopened.dateForKey("key").has_value(), c.isDate);
    }
    // The lowest and the highest byte, to show that data is kept as bytes and not as text.
    store.setData("bytes", {0, 255});
    store.setDate("when", when);
    store.synchronize();
    SettingsStore reopened(file_);
    EXPECT_EQ(reopened.dataForKey("bytes"), SettingsStore::Data({0, 255}));
    EXPECT_EQ(reopened.dateForKey("when"), when);
}

TEST_F(SettingsStoreTest, NullWriteRemovesTheKey) {
    SettingsStore store(file_);
    store.registerDefaults({{"defaulted", "registered"}});
    store.setObject("kept", 1);
    store.setObject("gone", "x");
    store.setObject("defaulted", "stored");
    // Writing null is the same as removing the key; it is not stored as a value.
    store.setObject("gone", nullptr);
    store.removeObject("defaulted");
    // Removing a key that was never there is no error.
    store.removeObject("never stored");

    EXPECT_FALSE(store.objectForKey("gone").has_value());
    // With the stored value gone, the registered default shows through again.
    EXPECT_EQ(store.stringForKey("defaulted"), "registered");
    store.synchronize();
    EXPECT_EQ(fileContents(file_), json({{"kept", 1}}));
    EXPECT_FALSE(SettingsStore(file_).objectForKey("gone").has_value());
}

TEST_F(SettingsStoreTest, RegisteredDefaultsAreReadButNeverWritten) {
    SettingsStore store(file_);
    store.registerDefaults(
        {{"count", 0}, {"splits", true}, {"tab", "COUNTRY_TOP"}, {"codes", json::array()}});
    // A second registration merges into the first: count becomes 5 while splits and codes stay.
    store.registerDefaults({{"count", 5}});
    EXPECT_EQ(store.integerForKey("count"), 5);
    EXPECT_TRUE(store.boolForKey("splits"));
    EXPECT_EQ(store.arrayForKey("codes"), json::array());

    store.setObject("tab", "RECENTS");
    store.setObject("other", 1.5);
    EXPECT_EQ(store.stringForKey("tab"), "RECENTS");
    store.synchronize();
    EXPECT_EQ(fileContents(file_), json({{"tab", "RECENTS"}, {"other", 1.5}}));

    SettingsStore relaunched(file_);
    // Defaults belong to the store they were registered with, and the file holds none of them, so
    // this store finds nothing.
    EXPECT_FALSE(relaunched.objectForKey("count").has_value());
    EXPECT_EQ(relaunched.stringForKey("tab"), "RECENTS");
}

TEST_F(SettingsStoreTest, ACrashMidWriteLosesNothingWritten) {
    // What the crashed writer was about to put in place; the cases leave none, half or all of it
    // in the temporary.
    std::string newer = PropertyListCodec::encode({{"kept", "new"}, {"extra", 1}});
    struct Case {
        const char* name;
        std::string leftInTemporary;
    };
    const Case cases[] = {
        {"crash after creating the temporary", ""},
        {"crash halfway through writing", newer.substr(0, newer.size() / 2)},
        {"crash just before the rename", newer},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in a folder of its own, which this process has not written to: a process looks
        // for what crashed writes left at its first write into a folder.
        const auto file = settings_.folder() / ("case" + std::to_string(++made)) / "test.plist";
        fs::create_directories(file.parent_path());
        writeBytes(file, PropertyListCodec::encode({{"kept", "old"}}));
        // What a writer that crashed left: a temporary named after its process.
        auto temporary =
            withSuffix(file, (".tmp-" + std::to_string(zkxtest::endedProcessId()) + "-0").c_str());
        // The process in the name has ended, which marks the temporary as left behind and not as a
        // live writer's work in progress.
        writeBytes(temporary, c.leftInTemporary);

        SettingsStore relaunched(file);
        // Even a complete temporary is not read: a write counts only once it has been renamed.
        EXPECT_EQ(relaunched.stringForKey("kept"), "old");
        EXPECT_FALSE(relaunched.objectForKey("extra").has_value());

        relaunched.setObject("after", true);
        // The first write into the folder is also what clears the leftover away.
        relaunched.synchronize();
        EXPECT_EQ(fileContents(file), json({{"kept", "old"}, {"after", true}}));
        EXPECT_FALSE(fs::exists(temporary));
    }
}

TEST_F(SettingsStoreTest, AReaderNeverSeesAHalfWrittenFile) {
    SettingsStore store(file_);
    store.setObject("key", "old");
    store.synchronize();
    // A reader that opened the file before a write keeps reading the old one whole:
    // writes replace the file rather than rewrite it.
    std::ifstream before(file_, std::ios::binary);
    // Far longer than the old value, so a rewrite in place would show in the stream opened above.
    store.setObject("key", std::string(100000, 'n'));
    store.synchronize();
    // The stream is read only now, after the write; it still refers to the replaced file.
    std::string oldBytes(std::istreambuf_iterator<char>(before), {});
    EXPECT_EQ(PropertyListCodec::decode(oldBytes), json({{"key", "old"}}));
    EXPECT_EQ(fileContents(file_)["key"].get<std::string>().size(), 100000u);
}

TEST_F(SettingsStoreTest, ACorruptFileIsSetAsideAndReadAsEmpty) {
    std::string valid = PropertyListCodec::encode({{"key", "a value long enough to cut in two"}});
    // {"key": ...} whose every level names the one below twice: a few hundred bytes read as 2^20 texts.
    zkxtest::BinaryPlistBuilder shared;
    auto level = shared.text("x");
    // After n passes level stands for 2^n texts although only n arrays were added, so the file
    // stays small while its decoded value would be huge.
    for (int i = 0; i < 20; ++i) level = shared.array({level, level});
    // Besides damaged bytes, two well-formed files count as corrupt: one whose root is a list
    // instead of a dictionary, and one that grows too large when decoded.
    const std::string cases[] = {
        "",
        "not a property list",
        valid.substr(0, valid.size() / 2),
        R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)",
        shared.bytes(shared.dictionary({shared.text("key")}, {level})),
    };
    for (const auto& corrupt : cases) {
        SCOPED_TRACE(corrupt);
        auto aside = withSuffix(file_, ".corrupt");
        // Clears the round before, so that a file found under this name was set aside in this
        // round.
        fs::remove(aside);
        writeBytes(file_, corrupt);
        // Capturing starts before the store is opened, so the message is caught whenever the file
        // is first read.
        zkxtest::ScopedConsoleCapture log;

        SettingsStore store(file_);
        EXPECT_FALSE(store.objectForKey("key").has_value());
        // Moved, not copied: the original name is free for the next write.
        EXPECT_FALSE(fs::exists(file_));
        EXPECT_EQ(readBytes(aside), corrupt);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(aside.string()), std::string::npos);

        store.setObject("key", "fresh");
        store.synchronize();
        EXPECT_EQ(SettingsStore(file_).stringForKey("key"), "fresh");
        // The new write leaves the damaged bytes as they were set aside.
        EXPECT_EQ(readBytes(aside), corrupt);
    }
}

TEST_F(SettingsStoreTest, ACorruptFileFoundWhileWritingIsSetAside) {
    SettingsStore store(file_);
    store.setObject("before", 1);
    store.synchronize();
    writeBytes(file_, "scribbled over");
    zkxtest::ScopedConsoleCapture log;
    store.setObject("after", 2);
    store.synchronize();
    // The earlier key is not brought back from memory: only the waiting change is laid over what
    // the file gives, which is nothing here.
    EXPECT_EQ(fileContents(file_), json({{"after", 2}}));
    EXPECT_EQ(readBytes(withSuffix(file_, ".corrupt")), "scribbled over");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SettingsStoreTest, FilesAreForTheUserAlone) {
    auto folder = settings_.folder() / "Preferences";
    fs::create_directory(folder);
    // Opened to everybody first, so the store has to narrow a folder that already exists.
    fs::permissions(folder, fs::perms::all);
    auto file = folder / "private.plist";
    // With an empty mask the modes found below are the store's own doing, not the mask's.
    mode_t oldMask = ::umask(0);
    // The temporary store ends with this statement and writes what waits, while the mask is still
    // empty.
    SettingsStore(file).setObject("token", "secret");
    ::umask(oldMask);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // Neither folder exists yet; the store has to create both.
    auto fresh = settings_.folder() / "Made" / "Here";
    SettingsStore(fresh / "x.plist").setObject("a", 1);
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(SettingsStoreTest, StoresOnOneFileLoseNoWrites) {
    SettingsStore first(file_);
    SettingsStore second(file_);
    // Makes the second store read the file before there is anything in it, so it must later notice
    // the change.
    EXPECT_FALSE(second.objectForKey("a").has_value());
    first.setObject("a", 1);
    second.setObject("b", 2);
    // Each sees the other's write once it is written.
    first.synchronize();
    second.synchronize();
    EXPECT_EQ(first.integerForKey("b"), 2);
    EXPECT_EQ(second.integerForKey("a"), 1);
    EXPECT_EQ(fileContents(file_), json({{"a", 1}, {"b", 2}}));

    constexpr int kThreads = 4;
    constexpr int kWritesEach = 20;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            // Threads 1 and 3 share the first store, 0 and 2 the second, so writes compete both
            // within a store and between two. The keys are distinct, so all 80 values must
            // survive.
            SettingsStore& store = t % 2 ? first : second;
            for (int i = 0; i < kWritesEach; ++i)
                store.setObject(std::to_string(t) + "." + std::to_string(i), i);
        });
    }
    for (auto& writer : writers) writer.join();
    first.synchronize();
    second.synchronize();
    auto contents = fileContents(file_);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWritesEach; ++i)
            EXPECT_EQ(contents[std::to_string(t) + "." + std::to_string(i)], i);
    }
}

TEST_F(SettingsStoreTest, UpdateSeesOnlyTheStoredValue) {
    SettingsStore store(file_);
    store.registerDefaults({{"counter", 100}});
    // Gets the stored value or nothing, never the default: the first call therefore yields 1 and
    // not 101.
    auto increment = [](const std::optional<json>& stored) {
        return json(stored ? stored->get<int>() + 1 : 1);
    };
    EXPECT_EQ(store.updateObject("counter", increment), 1);
    EXPECT_EQ(store.updateObject("counter", increment), 2);
    // No synchronize comes before this: an update is in the file when it returns.
    EXPECT_EQ(SettingsStore(file_).integerForKey("counter"), 2);

    // A property list has no null, so a list that holds one is refused and the counter keeps its
    // 2.
    EXPECT_THROW(
        store.updateObject("counter", [](const std::optional<json>&) { return json::array({nullptr}); }),
        std::invalid_argument);
    EXPECT_EQ(store.integerForKey("counter"), 2);

    // A null result removes the stored value, after which the default of 100 answers again.
    EXPECT_TRUE(store.updateObject("counter", [](const std::optional<json>&) { return json(); }).is_null());
    EXPECT_EQ(store.integerForKey("counter"), 100);
    EXPECT_EQ(fileContents(file_), json::object());
}

// Counts the files renamed into a folder under one name: each is one whole write of a store.
class RenameCounter {
public:
    // Watches the folder, not the file: each rename puts a different file under the name, and a
    // watch on the old one would miss it. Reads do not block, so count() can end when no events
    // are left.
    RenameCounter(const fs::path& file) : name_(file.filename().string()), fd_(::inotify_init1(IN_NONBLOCK)) {
        ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO);
    }
    ~RenameCounter() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    RenameCounter(const RenameCounter&) = delete;
    RenameCounter& operator=(const RenameCounter&) = delete;

    int count() {
        // Aligned because the events are read in place through a cast pointer.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // The name is padded with zero bytes up to len, so it is compared as a C string.
                // Other files moved into the folder do not count.
                if (event->len > 0 && name_ == event->name) ++count_;
                // Events vary in length; the next one starts after the header and the padded name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        // A running total since construction, not the number since the last call.
        return count_;
    }

private:
    std::string name_;
    int fd_;
    int count_ = 0;
};

TEST_F(SettingsStoreTest, WritesWaitAndGoToDiskTogether) {
    auto clock = std::make_shared<platform::VirtualClock>();
    // Installed before the store is made, so the delay passes only when the test advances the
    // clock.
    platform::ScopedClock useClock(clock);
    SettingsStore store(file_);
    store.setObject("kept", "old");
    store.synchronize();
    // Created after the first synchronize, whose rename must not be counted.
    RenameCounter renames(file_);

    // A tap's worth of writes: read back at once from memory, none of them on disk yet.
    for (int i = 1; i <= 50; ++i) {
        store.setObject("count", i);
        store.setObject("last", "tap " + std::to_string(i));
        EXPECT_EQ(store.integerForKey("count"), i);
    }
    store.removeObject("kept");
    EXPECT_FALSE(store.objectForKey("kept").has_value());
    EXPECT_EQ(fileContents(file_), json({{"kept", "old"}}));
    // A second store sees only the file, not the changes waiting in the first.
    EXPECT_EQ(SettingsStore(file_).stringForKey("kept"), "old");

    // One millisecond short of the delay, nothing may be written yet.
    clock->advance(SettingsStore::kWriteDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(fileContents(file_), json({{"kept", "old"}}));
    // The delay, well within half a second, brings them to disk in one write, off the caller's thread.
    static_assert(SettingsStore::kWriteDelay <= std::chrono::milliseconds(500));
    clock->advance(std::chrono::milliseconds(1));
    const json expected = {{"count", 50}, {"last", "tap 50"}};
    // Waits in real time, because the virtual clock only makes the write due and another thread
    // carries it out.
    zkxtest::waitUntil("the writes on disk", std::chrono::seconds(10), [&](std::string& seen) {
        seen = fileContents(file_).dump();
        return fileContents(file_) == expected;
    });
    // Fifty rounds of two writes and one removal, 101 changes in all, ended in a single rename.
    EXPECT_EQ(renames.count(), 1);
    EXPECT_EQ(SettingsStore(file_).integerForKey("count"), 50);

    // Nothing waits: nothing more is written.
    EXPECT_TRUE(store.synchronize());
    // Another full delay must not bring a second write, so the total stays at 1.
    clock->advance(SettingsStore::kWriteDelay);
    EXPECT_EQ(renames.count(), 1);
}

TEST_F(SettingsStoreTest, WaitingWritesLieOverAnotherWritersFile) {
    auto clock = std::make_shared<platform::VirtualClock>();
    // The clock stands still, so the changes of both stores wait until synchronize is called.
    platform::ScopedClock useClock(clock);
    SettingsStore mine(file_);
    SettingsStore other(file_);
    mine.setObject("mine", 1);
    mine.setObject("both", "mine");
    other.setObject("theirs", 2);
    other.setObject("both", "theirs");
    other.synchronize();
    // Another writer's file is read again, with this store's changes still over it.
    EXPECT_EQ(mine.integerForKey("theirs"), 2);
    // Both stores wrote this key; the change still waiting here wins over the one already in the
    // file.
    EXPECT_EQ(mine.stringForKey("both"), "mine");
    EXPECT_TRUE(mine.synchronize());
    EXPECT_EQ(fileContents(file_), json({{"mine", 1}, {"theirs", 2}, {"both", "mine"}}));
}

TEST_F(SettingsStoreTest, AStoreThatEndsWritesWhatWaits) {
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    {
        SettingsStore store(file_);
        // The clock never moves, so only the end of the store can bring this to disk.
        store.setObject("key", "value");
    }
    EXPECT_EQ(fileContents(file_), json({{"key", "value"}}));
    {
        // Given a folder, the guard places the shared stores there instead of in a new one.
        platform::ScopedSettingsForTesting shared(settings_.folder());
        SettingsStore::standard().setObject("key", "shared");
        // Writes what waits in the shared stores while they stay in use.
        SettingsStore::synchronizeShared();
        EXPECT_EQ(fileContents(settings_.folder() / "standard.plist"), json({{"key", "shared"}}));
    }
}

// Run by KilledWritersLeaveAWholeFile in a process of its own (ZKX_SETTINGS_WRITER names the file):
// writes versions of the settings, each a list of one number many times over, until it is killed;
// every other version waits for the writer's thread.
TEST(SettingsStoreWriterProcess, WritesUntilKilled) {
    const char* file = std::getenv("ZKX_SETTINGS_WRITER");
    // Without the variable an ordinary run would enter the loop below and never leave it.
    if (!file) GTEST_SKIP() << "run by KilledWritersLeaveAWholeFile";
    SettingsStore store(file);
    for (int version = 1;; ++version) {
        // A list inside a list, which is why the readers below index twice. With one number
        // repeated 2000 times, a cut or mixed file would show at once.
        store.setObject("version", json::array({json(std::vector<int>(2000, version))}));
        if (version % 2) store.synchronize();
    }
}

// Each round lets a writer process get some versions ahead and kills it with SIGKILL, which leaves
// it no chance to finish a write or tidy up.
TEST_F(SettingsStoreTest, KilledWritersLeaveAWholeFile) {
    // The child process inherits the variable and so learns which file to write.
    zkxtest::ScopedEnv writerFile("ZKX_SETTINGS_WRITER", file_.c_str());
    const auto log = settings_.folder() / "writer.log";
    int last = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        zkxtest::ChildProcess writer({"/proc/self/exe", "--gtest_filter=SettingsStoreWriterProcess.*"}, log);
        // Killed after a few versions more than the last round left, at whatever step it is in.
        const int target = last + 2 + round % 3;
        zkxtest::waitUntil("the writer's versions", std::chrono::seconds(60), [&](std::string& seen) {
            auto contents = fileContents(file_);
            seen = contents.dump().substr(0, 80);
            // The checks run in this order so that a file not yet there, which reads as a plain
            // text, is never indexed.
            return contents.is_object() && contents.contains("version") &&
                   contents["version"][0][0].get<int>() >= target;
        });
        ::kill(writer.pid(), SIGKILL);
        writer.stop();

        // The file is one version whole: every number of the list the same, none older than seen.
        const json contents = fileContents(file_);
        ASSERT_TRUE(contents.is_object()) << contents.dump().substr(0, 80);
        const auto& list = contents["version"][0];
        ASSERT_EQ(list.size(), 2000u);
        const int version = list[0].get<int>();
        // The writer may have gone on between the last look and the kill, so a newer version is
        // fine.
        EXPECT_GE(version, target);
        for (const auto& number : list) ASSERT_EQ(number.get<int>(), version);
        last = version;
        // A store opened after the kill reads it, the temporary left behind or not.
        EXPECT_EQ(SettingsStore(file_).objectForKey("version"), contents["version"]);
    }
}

TEST_F(SettingsStoreTest, RefusesValuesAPropertyListCannotHoldAndKeepsTheOldOne) {
    SettingsStore store(file_);
    store.setObject("key", "old");
    // A null is refused only inside a value; at the top it would remove the key. The last value
    // lies beyond the signed 64-bit range.
    const json refused[] = {{1, nullptr}, {{"a", nullptr}}, std::numeric_limits<std::uint64_t>::max()};
    for (const auto& value : refused) {
        SCOPED_TRACE(value.dump());
        // Refused at the call, not at the later write, so the bad value never joins the waiting
        // changes.
        EXPECT_THROW(store.setObject("key", value), std::invalid_argument);
        EXPECT_THROW(store.registerDefaults({{"key", value}}), std::invalid_argument);
        EXPECT_EQ(store.stringForKey("key"), "old");
    }
    store.synchronize();
    EXPECT_EQ(fileContents(file_), json({{"key", "old"}}));
}

TEST_F(SettingsStoreTest, AFailedWriteIsKeptAndWrittenLater) {
    // A plain file where the folder should be makes every write fail.
    auto blocker = settings_.folder() / "blocked";
    writeBytes(blocker, "");
    // A path below a plain file cannot be created even by root, which a folder without permissions
    // would not ensure.
    auto file = blocker / "store.plist";
    SettingsStore store(file);
    zkxtest::ScopedConsoleCapture log;

    store.setObject("key", "value");
    // The failure to come does not matter to readers: memory answers.
    EXPECT_EQ(store.stringForKey("key"), "value");
    EXPECT_FALSE(store.synchronize());
    EXPECT_FALSE(log.lines().empty());
    // The log may tell of the failure but not the stored value.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("value"), std::string::npos) << line;

    fs::remove(blocker);
    // The change was kept after the failure, so a second call writes it, creating the folder on
    // the way.
    EXPECT_TRUE(store.synchronize());
    EXPECT_EQ(fileContents(file), json({{"key", "value"}}));
    // With nothing waiting the answer is still true.
    EXPECT_TRUE(store.synchronize());
}

TEST(SettingsStoreShared, GuardsInstallFreshStoresAndRestoreTheOldOnes) {
    platform::ScopedSettingsForTesting outer;
    // Held as references because the checks below compare addresses: the same name must give the
    // same object.
    SettingsStore& standard = SettingsStore::standard();
    SettingsStore& widget = SettingsStore::suite("group.calderwood.vezizarered");
    EXPECT_EQ(standard.file(), outer.folder() / "standard.plist");
    EXPECT_EQ(widget.file(), outer.folder() / "group.calderwood.vezizarered.plist");
    // The standard store is the suite under the standard name, not a separate kind.
    EXPECT_EQ(&SettingsStore::suite(SettingsStore::kStandardName), &standard);
    EXPECT_EQ(&SettingsStore::suite("group.calderwood.vezizarered"), &widget);

    standard.setObject("where", "standard");
    widget.setObject("where", "widget");
    EXPECT_EQ(standard.stringForKey("where"), "standard");

    fs::path innerFolder;
    {
        platform::ScopedSettingsForTesting inner;
        innerFolder = inner.folder();
        // The outer stores stay alive beneath the inner guard, so the references taken above
        // remain valid.
        EXPECT_NE(&SettingsStore::standard(), &standard);
        EXPECT_FALSE(SettingsStore::standard().objectForKey("where").has_value());
        SettingsStore::standard().setObject("where", "inner");
    }
    // A folder that the guard made itself goes with it; one handed to it, as below, stays.
    EXPECT_FALSE(fs::exists(innerFolder));
    EXPECT_EQ(&SettingsStore::standard(), &standard);
    EXPECT_EQ(standard.stringForKey("where"), "standard");

    {
        platform::ScopedSettingsForTesting relaunched(outer.folder());
        // Read through a new store, so the widget's value has reached the file by now though the
        // test never synchronized it.
        EXPECT_EQ(SettingsStore::suite("group.calderwood.vezizarered").stringForKey("where"), "widget");
    }
    EXPECT_TRUE(fs::exists(outer.folder()));
}

TEST(SettingsStoreShared, RefusesSuiteNamesThatAreNoFileName) {
    platform::ScopedSettingsForTesting settings;
    // A suite's name becomes part of a file name, so separators and dot names are refused. The
    // explicit length of 3 keeps the zero byte, at which a C string would end.
    const std::string names[] = {"", ".", "..", "a/b", "/etc/passwd", std::string("a\0b", 3)};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SettingsStore::suite(name), std::invalid_argument);
    }
}

}  // namespace
