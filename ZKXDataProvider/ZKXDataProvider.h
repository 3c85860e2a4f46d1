#pragma once
// The one set of class operations through which the system reads and writes
// the catalogue and user database. Every operation phrases a fixed statement,
// runs it through ZKXDatabaseWrapper::sharedInstance() and turns the rows
// into entities. Outside values are always bound, never part of a statement.
//
// Families (one source file each): file system, search; the catalogue and
// user-data queries join them.
//
// Threads: any thread, also from a block running on the database queue (the
// wrapper then runs the statement inline). Operations block the caller while
// the database queue runs their statements. Nothing throws apart from
// allocation failure.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/Error.h"

class ZKXDataProvider {
public:
    // File system: the wrapper's operations of the same names.
    static std::filesystem::path workingDirectory();
    static std::filesystem::path databaseFilePath();
    static std::optional<std::filesystem::path> bundleDatabaseFilePath();
    static bool databaseFileExist();
    static bool removeDatabaseFile();
    static bool copyDatabaseFromMainBundle();
    static bool makeWorkingDirectoryIfNecessary(platform::Error* error);
    // An error of domain "ZKXDataProvider", code 0, with the description (the
    // empty text when none is given).
    static platform::Error errorWithDescription(const std::optional<std::string>& description);
    // Does nothing: the connection is reloaded through the wrapper.
    static void reloadDatabase();

    // Search.
    // At most 50 visible stations, by ord, whose name contains the text
    // (accents removed, apostrophes turned into blanks, white space trimmed),
    // ASCII letters compared without regard to case; "%" and "_" match
    // themselves. Synchronous.
    static std::vector<std::shared_ptr<ENTRadio>> SQLSearchByTerms(const std::string& terms);
    static std::optional<std::string> removeAllAccents(const std::optional<std::string>& text);
    static std::string replaceSingleQuote(const std::string& text);
    // At most 100 visible stations of the full-text table matching `terms`
    // (a full-text match expression, bound), best score first; stations of
    // the country named `country` earn a bonus. A missing value is bound as
    // the empty text. Synchronous.
    static std::vector<std::shared_ptr<ENTRadio>> FTSSearchRadios(const std::optional<std::string>& country,
                                                                  const std::optional<std::string>& terms);
};
