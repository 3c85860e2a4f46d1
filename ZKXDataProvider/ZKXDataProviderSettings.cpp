/*
 * Reads and writes text settings by key in the settings table. The accessors for the server
 * timestamp, the locale and the database version only choose a key; absent keys, absent values and
 * missing rows are dealt with in settingWithKey() and setSettingWithKey().
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

constexpr const char* kSettingWithKey = "SELECT value FROM settings WHERE key = ?";

}  // namespace

std::optional<std::string> ZKXDataProvider::settingWithKey(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    auto rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kSettingWithKey, {*key});
    // A key without a row gives nullopt, the same answer as an absent key.
    return rows.empty() ? std::nullopt : getValue(rows.front());
}

std::optional<std::string> ZKXDataProvider::getValue(const ZKXDatabaseRow& row) {
    return ZKXRowValue::text(row, "value");
}

bool ZKXDataProvider::setSettingWithKey(const std::optional<std::string>& key,
                                        const std::optional<std::string>& value) {
    // An absent value does not clear the setting: the stored one stays as it was and the caller
    // gets false. This also holds for the timestamp and locale setters, which pass their argument
    // straight on.
    if (!key || !value) return false;
    return ZKXDatabaseWrapper::sharedInstance().executeUpdate(ZKXSettingsKeys::kSetSettingStatement,
                                                              {*key, *value});
}

std::optional<std::string> ZKXDataProvider::currentTimestamp() {
    return settingWithKey(ZKXSettingsKeys::kServerTimestamp);
}

bool ZKXDataProvider::setCurrentTimestamp(const std::optional<std::string>& timestamp) {
    return setSettingWithKey(ZKXSettingsKeys::kServerTimestamp, timestamp);
}

std::optional<std::string> ZKXDataProvider::databaseCurrentLocale() {
    return settingWithKey(ZKXSettingsKeys::kCurrentLocale);
}

bool ZKXDataProvider::setDatabaseCurrentLocale(const std::optional<std::string>& locale) {
    return setSettingWithKey(ZKXSettingsKeys::kCurrentLocale, locale);
}

std::optional<std::string> ZKXDataProvider::databaseVersion() {
    return settingWithKey(ZKXSettingsKeys::kDatabaseVersion);
}
