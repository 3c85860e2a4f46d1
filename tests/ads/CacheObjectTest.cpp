// The key-value cache on its property-list file: values survive a restart, an
// unreadable file gives an empty cache that the next store repairs, and a
// value the file cannot hold changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/CacheManager.h"
#include "ads/CacheObject.h"
#include "platform/storage/PropertyListCodec.h"
#include "platform/storage/PropertyListFile.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

const json kTabs = json::parse(R"([{"key":"COUNTRY_TOP","name":"Top","list":"l"}])");

class CacheTest : public ::testing::Test {
protected:
    // The place where the cache has to put its file when ZKX_HOME points to the test's folder. It
    // is worked out here separately, so that a wrong path in the cache is noticed.
    std::filesystem::path file() const { return home_ / "Caches" / CacheManager::kFileName; }

    void writeFile(const std::string& bytes) {
        // Writing to a file does not make its folder, and no cache has stored anything yet when a
        // test calls this.
        std::filesystem::create_directories(file().parent_path());
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before a cache opens the file.
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
    }

    // The folder comes before the variable that names it, so on the way out the variable is put
    // back before the folder is removed.
    zkxtest::TempDir home_;
    zkxtest::ScopedEnv homeEnv_{"ZKX_HOME", home_.path().c_str()};
};

TEST_F(CacheTest, StoredValuesAreReadBackAfterARestart) {
    {
        // The block ends the first cache's life, so what the next one finds can only come from the
        // file.
        CacheObject cache(CacheManager::kFileName);
        EXPECT_EQ(cache.path(), file());
        EXPECT_FALSE(cache.getObjectForKey("kTabModelsInfokey"));
        EXPECT_FALSE(std::filesystem::exists(file()));
        // A false result means success, as the return value stands for an error. The lookup just
        // before must not have made the file; the first store does.
        EXPECT_FALSE(cache.setObjectForKey("kTabModelsInfokey", kTabs));
        EXPECT_FALSE(cache.setObjectForKey(
            "when",
            platform::PropertyListCodec::dateValue(std::chrono::sys_days(std::chrono::year(2024) / 3 / 1))));
    }
    CacheObject reopened(CacheManager::kFileName);
    EXPECT_EQ(reopened.getObjectForKey("kTabModelsInfokey"), kTabs);
    EXPECT_TRUE(reopened.getObjectForKey("when")->is_binary());
    struct stat info {};
    ASSERT_EQ(stat(file().c_str(), &info), 0);
    // The mask leaves only the permission bits. What remains is reading and writing for the owner
    // and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Deleting the file between runs empties the cache; the next store makes it again.
    std::filesystem::remove(file());
    CacheObject afterDeletion(CacheManager::kFileName);
    EXPECT_FALSE(afterDeletion.getObjectForKey("kTabModelsInfokey"));
    EXPECT_FALSE(afterDeletion.setObjectForKey("k", "v"));
    // Only the new key is in the file, so nothing from before the deletion has come back.
    EXPECT_EQ(platform::PropertyListFile::read(file()), json({{"k", "v"}}));
}

TEST_F(CacheTest, AnUnreadableFileGivesAnEmptyCacheThatTheNextStoreRewrites) {
    const std::string binary = platform::PropertyListCodec::encode({{"old", 1}});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"junk", "junk"},
        {"empty", ""},
        {"truncated binary", binary.substr(0, binary.size() / 2)},
        {"array at the root",
         R"(<?xml version="1.0"?><plist version="1.0"><array><string>a</string></array></plist>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This replaces what the last case left behind, which by now is a valid file with the key
        // "new".
        writeFile(c.bytes);
        zkxtest::ScopedConsoleCapture console;
        CacheObject cache(CacheManager::kFileName);
        // Even an array at the root, which is a readable list, has to end as an empty object,
        // because values are stored by key.
        EXPECT_EQ(cache.data(), json::object());
        EXPECT_FALSE(cache.getObjectForKey("old"));
        EXPECT_FALSE(cache.setObjectForKey("new", kTabs));
        EXPECT_EQ(platform::PropertyListFile::read(file()), json({{"new", kTabs}}));
    }
}

TEST_F(CacheTest, ReadsAnXmlFileAndRefusesValuesTheFileCannotHold) {
    writeFile(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>kept</key><array><integer>1</integer><true/></array></dict></plist>)");
    CacheObject cache(CacheManager::kFileName);
    EXPECT_EQ(cache.getObjectForKey("kept"), json::parse("[1,true]"));

    zkxtest::ScopedConsoleCapture console;
    // Three values are refused: a null, a null deep inside an object, and a number above the
    // signed 64-bit range. Here a true result is the error.
    for (const json& unstorable : {json(), json::parse(R"({"a":[null]})"), json(UINT64_MAX)}) {
        EXPECT_TRUE(cache.setObjectForKey("kept", unstorable)) << unstorable.dump();
    }
    EXPECT_EQ(cache.getObjectForKey("kept"), json::parse("[1,true]"));
    // Refusals leave the file alone and later stores still reach it.
    EXPECT_FALSE(cache.setObjectForKey("next", 2));
    // The file holds the value read from the XML and the new one, so a refused value has not
    // slipped in with the later store.
    EXPECT_EQ(platform::PropertyListFile::read(file()), json::parse(R"({"kept":[1,true],"next":2})"));
}

TEST_F(CacheTest, TheSharedManagerKeepsItsCacheInTheCachesFolder) {
    // Without an instance of its own the test could get a shared manager made earlier, with a path
    // in another folder.
    CacheManager::ScopedSharedManagerForTesting fresh;
    auto manager = CacheManager::sharedManager();
    EXPECT_EQ(manager, CacheManager::sharedManager());
    EXPECT_EQ(manager->cacheObject().path(), file());
    EXPECT_FALSE(manager->setObjectForKey("kTabModelsInfokey", kTabs));
    EXPECT_EQ(manager->getObjectForKey("kTabModelsInfokey"), kTabs);
    // A second cache reads the file itself, so this shows that the store reached the disk and not
    // just the manager's memory.
    EXPECT_EQ(CacheObject(CacheManager::kFileName).getObjectForKey("kTabModelsInfokey"), kTabs);
}

}  // namespace
