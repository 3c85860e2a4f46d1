#pragma once
// Keys of the database's settings table (key-value texts).

namespace ZKXSettingsKeys {

// Written only in the packaged file; compared at start to decide a replacement.
inline constexpr const char* kDatabaseVersion = "setting_key.database_version";
// The catalogue's server timestamp and locale, written with the radio lists.
inline constexpr const char* kServerTimestamp = "setting_key.server_timestamp";
inline constexpr const char* kCurrentLocale = "setting_key.current_locale";
// When the catalogue was last asked for, and when an answer last came.
inline constexpr const char* kLastRequested = "setting_key.network_requests.last_requested";
inline constexpr const char* kLastReceived = "setting_key.network_requests.last_received";
// Seconds between statistics uploads; written only in the packaged file.
inline constexpr const char* kDispatchEventsTimeInterval =
    "setting_key.network_requests.dispatch_events.time_interval";

// The statement that writes one of them.
inline constexpr const char* kSetSettingStatement =
    "INSERT OR REPLACE INTO settings(key, value) VALUES(?, ?)";

}  // namespace ZKXSettingsKeys
