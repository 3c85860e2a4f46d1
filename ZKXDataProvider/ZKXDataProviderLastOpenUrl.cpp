/*
 * Remembers, per station, the stream and address last opened, with one method each to read, write
 * and delete the entry. All three pass the station id through stored, so they must keep using the
 * same conversion to find each other's rows.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

constexpr const char* kLastOpenURL = "SELECT radio, stream, stream_url FROM last_open_urls WHERE radio = ?";
constexpr const char* kAddLastOpenURL =
    "INSERT OR REPLACE INTO last_open_urls(radio, stream, stream_url) VALUES(?, ?, ?)";
constexpr const char* kRemoveLastOpenURL = "DELETE FROM last_open_urls WHERE radio = ?";

// SQLite integers are signed: identifiers are stored with the same 64 bits.
std::int64_t stored(std::uint64_t identifier) {
    // The conversion wraps modulo 2^64 and loses nothing: 18446744073709551615 is stored as -1,
    // and casting back gives the first number again.
    return static_cast<std::int64_t>(identifier);
}

}  // namespace

std::shared_ptr<ENTLastOpenURL> ZKXDataProvider::lastOpenURL(std::uint64_t radioId) {
    auto rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kLastOpenURL, {stored(radioId)});
    // Null means that no entry is stored for the station.
    return rows.empty() ? nullptr : ENTLastOpenURL::createLastOpenURLFromDB(&rows.front());
}

bool ZKXDataProvider::addLastOpenURLWithRadio(std::uint64_t radioId, std::uint64_t stream,
                                              const std::optional<std::string>& streamUrl) {
    // OR REPLACE removes a row that collides on a unique key before inserting the new one.
    return ZKXDatabaseWrapper::sharedInstance().executeUpdate(
        kAddLastOpenURL, {stored(radioId), stored(stream), streamUrl.value_or("")});
}

bool ZKXDataProvider::removeLastOpenURLForRadio(std::uint64_t radioId) {
    return ZKXDatabaseWrapper::sharedInstance().executeUpdate(kRemoveLastOpenURL, {stored(radioId)});
}
