#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"

std::optional<std::string> ZKXDataProvider::settingWithKey(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    const ZKXDatabaseRows rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
        "SELECT value FROM settings WHERE key = ?", {*key});
    if (rows.empty()) return std::nullopt;
    return ZKXRowValue::text(rows.front(), "value");
}

bool ZKXDataProvider::setSettingWithKey(const std::optional<std::string>& key,
                                        const std::optional<std::string>& value) {
    if (!key || !value) return false;
    return ZKXDatabaseWrapper::sharedInstance().executeUpdate(ZKXSettingsKeys::kSetSettingStatement,
                                                              {*key, *value});
}

std::optional<std::string> ZKXDataProvider::currentTimestamp() {
    return settingWithKey(ZKXSettingsKeys::kServerTimestamp);
}

std::optional<std::string> ZKXDataProvider::databaseCurrentLocale() {
    return settingWithKey(ZKXSettingsKeys::kCurrentLocale);
}
