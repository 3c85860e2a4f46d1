#pragma once
// Helpers for the database tests: a home and a resource folder of the test's
// own (the packaged catalogue copied in, or none), and direct access to
// database files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace zkxtest {

// The build's resource folder, which holds the packaged catalogue.
inline std::filesystem::path buildResources() {
    const char* dir = std::getenv("ZKX_RESOURCES_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

inline std::filesystem::path sourceFile(const std::string& relative) {
    return std::filesystem::path(ZKX_SOURCE_DIR) / relative;
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ZKX_HOME and ZKX_RESOURCES_DIR pointing into a temporary folder. The
// resource folder holds the build's deployment settings and localisation
// tables and, unless asked otherwise, a copy of the packaged catalogue.
class CatalogueHome {
public:
    enum class Packaged { Copy, None };

    explicit CatalogueHome(Packaged packaged = Packaged::Copy)
        : build_(buildResources()),
          home_("ZKX_HOME", (dir_.path() / "home").c_str()),
          resources_("ZKX_RESOURCES_DIR", (dir_.path() / "resources").c_str()) {
        std::filesystem::create_directories(dir_.path() / "resources");
        std::filesystem::copy_file(build_ / "deployment.json", dir_.path() / "resources" / "deployment.json");
        // The localisation tables, which the requests' "language" is chosen from.
        std::filesystem::copy(build_ / "l10n", dir_.path() / "resources" / "l10n");
        if (packaged == Packaged::Copy) {
            std::filesystem::copy_file(build_ / "KestarOSX.sqlite", packagedFile());
        }
    }

    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path packagedFile() const { return dir_.path() / "resources" / "KestarOSX.sqlite"; }
    std::filesystem::path workingFile() const { return ZKXDatabaseWrapper::databaseFilePath(); }
    // The temporary files that preparations build the working file in
    // ("KestarOSX.sqlite.new-<pid>" and their journals), beside it.
    std::vector<std::filesystem::path> temporaries() const {
        std::vector<std::filesystem::path> found;
        const std::string prefix = workingFile().filename().string() + ".new";
        std::error_code ec;
        for (std::filesystem::directory_iterator it(workingFile().parent_path(), ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().filename().string().rfind(prefix, 0) == 0) found.push_back(it->path());
        }
        return found;
    }
    // The size of the largest temporary copy being built (journals aside); nothing while there is none.
    std::optional<std::uintmax_t> temporaryCopySize() const {
        std::optional<std::uintmax_t> largest;
        for (const auto& file : temporaries()) {
            const auto name = file.filename().string();
            if (name.ends_with("-journal") || name.ends_with("-wal") || name.ends_with("-shm")) continue;
            std::error_code ec;
            const auto size = std::filesystem::file_size(file, ec);
            if (!ec && (!largest || size > *largest)) largest = size;
        }
        return largest;
    }

private:
    TempDir dir_;
    std::filesystem::path build_;  // read before the variables change
    ScopedEnv home_;
    ScopedEnv resources_;
};

// The shared wrapper's working catalogue, once its first copy is made (the
// wrapper's queries read the packaged file meanwhile): for a test that changes
// or reads the file directly.
inline std::filesystem::path workingCatalogue() {
    ZKXDatabaseWrapper::sharedInstance().preparation();
    return ZKXDatabaseWrapper::databaseFilePath();
}

// Runs statements on a database file through a connection of its own;
// fails the test when one fails.
inline void execute(const std::filesystem::path& file, const std::string& sql,
                    const ZKXDatabaseArguments& arguments = {}) {
    auto db = ZKXDatabase::open(file, ZKXDatabase::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(db);
    if (arguments.empty()) {
        ASSERT_TRUE(db->executeStatements(sql)) << sql << ": " << db->lastErrorMessage();
    } else {
        ASSERT_TRUE(db->executeUpdate(sql, arguments)) << sql << ": " << db->lastErrorMessage();
    }
}

inline ZKXDatabaseRows query(const std::filesystem::path& file, const std::string& sql,
                             const ZKXDatabaseArguments& arguments = {}) {
    ZKXDatabaseRows rows;
    auto db = ZKXDatabase::open(file, ZKXDatabase::OpenMode::ReadOnly);
    if (!db) return rows;
    auto result = db->executeQuery(sql, arguments);
    if (!result) {
        ADD_FAILURE() << sql << ": " << db->lastErrorMessage();
        return rows;
    }
    while (result->next()) rows.push_back(result->resultDictionary());
    return rows;
}

// Overwrites the first page of `table` in a database file (without a WAL
// beside it) with garbage, as a failing disk would.
inline void damageTable(const std::filesystem::path& file, const std::string& table) {
    auto root = query(file, "SELECT rootpage FROM sqlite_master WHERE name = ?", {table});
    auto size = query(file, "PRAGMA page_size");
    ASSERT_EQ(root.size(), 1u) << table;
    ASSERT_EQ(size.size(), 1u);
    const auto page = std::get<std::int64_t>(root[0].at("rootpage"));
    const auto bytes = std::get<std::int64_t>(size[0].at("page_size"));
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp((page - 1) * bytes);
    out << std::string(static_cast<std::size_t>(bytes), '\xA5');
    ASSERT_TRUE(out.good());
}

}  // namespace zkxtest
