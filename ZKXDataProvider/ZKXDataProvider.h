#pragma once
// The one set of class operations through which the system reads and writes
// the catalogue and user database. Every operation phrases a fixed statement,
// runs it through ZKXDatabaseWrapper::sharedInstance() and turns the rows
// into entities. Outside values are always bound, never part of a statement.
//
// Families (one source file each): file system, search, settings table,
// catalogue update, geolocation defaults; the catalogue and user-data queries
// join them.
//
// Threads: any thread, also from a block running on the database queue (the
// wrapper then runs the statement inline). Operations block the caller while
// the database queue runs their statements. Nothing throws apart from
// allocation failure.

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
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

    // Settings table (key-value texts). Synchronous.
    // The value of the key's row; none without a row, and none for no key
    // (without a query).
    static std::optional<std::string> settingWithKey(const std::optional<std::string>& key);
    // Writes the row; false without a statement when either is none, else
    // whether the statement succeeded.
    static bool setSettingWithKey(const std::optional<std::string>& key,
                                  const std::optional<std::string>& value);
    // "setting_key.server_timestamp" and "setting_key.current_locale".
    static std::optional<std::string> currentTimestamp();
    static std::optional<std::string> databaseCurrentLocale();

    // Catalogue update from the web service (ZKXCatalogueDownload.h): on each
    // activation, on the main thread, asks for the catalogue's changes when
    // the throttles allow, and then for the device's region codes.
    static void doNWRequestIfNeeded();
    // GET "geolocation" with the application code name; the answer's
    // "geolocation_codes" (the empty list when it has none), "latitude" and
    // "longitude" (kept when it has none) are stored in the user defaults.
    // Failures are ignored. Any thread; the answer is handled on the main queue.
    static void requestGeolocationCode();
    // GET "adsettings" with `serverAppCodename`; `onComplete` gets the whole
    // answer on the main queue when its "error_code" is 0, and is not called
    // otherwise. Any thread.
    static void adSettingsForServerAppCodename(const std::string& serverAppCodename,
                                               std::function<void(const nlohmann::json& answer)> onComplete);

    // The geolocation service's answer in the standard user defaults:
    // "kGeolocationCodes", "kLatitudeFromGeolocationService",
    // "kLongitudeFromGeolocationService". Any thread.
    static std::optional<nlohmann::json> getGeolocationCodes();  // none unless a list is stored
    static void setGeolocationCodes(const nlohmann::json& codes);
    static std::optional<nlohmann::json> getLatitudeFromGeolocationService();
    static void setLatitudeFromGeolocationService(const nlohmann::json& latitude);
    static std::optional<nlohmann::json> getLongitudeFromGeolocationService();
    static void setLongitudeFromGeolocationService(const nlohmann::json& longitude);
    // Stores the value under the key in the standard user defaults and writes
    // them at once; a null value removes the key. A value the store cannot
    // hold is not stored (a console line says so).
    static void setUserDefaultWithObject(const nlohmann::json& object, const std::string& forKey);
};
