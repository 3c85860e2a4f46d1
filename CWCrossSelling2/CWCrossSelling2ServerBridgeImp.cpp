/*
 * Carries pings from the pending list to the service and the answers back. sendPing stores a ping
 * before it starts a connection; the transfer runs on the connection queue, and its outcome
 * returns through the library's queue to connectionDidFinish. Two lists hold the state:
 * pendingPings_, mirrored on disk, is what the service has not yet taken, and pendingConnections_
 * is what is on its way now. A failed transfer leaves the first and clears the second, which is
 * what lets the ping go out again. Neither list has a lock, so both must be touched on the
 * library's queue only.
 */
#include "CWCrossSelling2/CWCrossSelling2ServerBridgeImp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "CWCrossSelling2/CWCrossSelling2Log.h"
#include "CWCrossSelling2/CWCrossSelling2Ping.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "platform/Log.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/URL.h"

namespace {

using nlohmann::json;

constexpr const char* kRedacted = "<redacted>";
// Attribute and answer keys whose values are never logged.
constexpr const char* kSecretKeys[] = {"tk", "u", "cookies"};

bool isSecret(const std::string& key) {
    return std::any_of(std::begin(kSecretKeys), std::end(kSecretKeys),
                       [&key](const char* secret) { return key == secret; });
}

// Numbers in decimal (whole floating numbers without a fraction), booleans as 1 and 0, null as
// nothing.
std::string valueText(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    // Asked before the signed case, because is_number_integer() is true for unsigned values too
    // and the largest of them do not fit an int64_t.
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Below 9e15 a double holds whole numbers exactly, so the cast loses nothing: 3.0 gives
        // "3", while 2.5 goes on to to_chars and gives "2.5".
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9e15)
            return std::to_string(static_cast<std::int64_t>(number));
        char buffer[64];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
        if (error == std::errc()) return std::string(buffer, end);
    }
    // Arrays and objects go out as compact JSON text; the replace handler keeps a string with
    // invalid UTF-8 from throwing.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Appends one pair per member: "/API/Ping" with {"a": 12, "n": null} becomes "/API/Ping?a=12&n=".
// An empty object or a value that is no object leaves `url` as it came.
std::string appendedQuery(std::string url, const json& dictionary, bool redacted) {
    if (!dictionary.is_object()) return url;
    for (const auto& [key, value] : dictionary.items()) {
        url += url.find('?') == std::string::npos ? '?' : '&';
        url += CWCrossSelling2ServerBridgeImp::urlEscapeString(key);
        url += '=';
        // A null secret stays an empty value even when redacted, so the log still shows that no
        // token or identifier was sent.
        url += redacted && isSecret(key) && !value.is_null()
                   ? std::string(kRedacted)
                   : CWCrossSelling2ServerBridgeImp::urlEscapeString(valueText(value));
    }
    return url;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Works on its own copy, so the delegate still receives the real values.
json redactedAnswer(json answer) {
    if (!answer.is_object()) return answer;
    for (auto& [key, value] : answer.items()) {
        if (isSecret(key) && !value.is_null()) value = kRedacted;
    }
    return answer;
}

}  // namespace

// Goes byte by byte, and one control character refuses the whole text rather than being dropped
// from it. For example "x=100% a" becomes "x=100%25%20a", while "x=%3D" stays as it is.
std::optional<std::string> CWCrossSelling2ServerBridgeImp::cookieTextForAddress(std::string_view text) {
    constexpr std::string_view kQueryCharacters = "!$&'()*+,;=:@/?";
    std::string address;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return std::nullopt;
        // A "%" passes only when two hex digits follow, so an escape already present is not
        // escaped twice; the length test comes first and keeps the look-ahead inside the text.
        const bool escapes =
            c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
        const bool allowed =
            platform::isUnreservedCharacter(byte) || kQueryCharacters.find(c) != std::string_view::npos;
        address += escapes || allowed
                       ? std::string(1, c)
                       : platform::percentEncoded(text.substr(i, 1), [](unsigned char) { return false; });
    }
    return address;
}

CWCrossSelling2ServerBridgeImp::CWCrossSelling2ServerBridgeImp(
    std::weak_ptr<CWCrossSelling2ServerBridgeDelegate> delegate,
    CWCrossSelling2ServiceConfiguration configuration)
    : delegate_(std::move(delegate)),
      configuration_(std::move(configuration)),
      queueManager_(CWCrossSelling2QueueManager::sharedInstance()),
      connectionQueue_(platform::Queue::serial("com.calderwood.cs2.connections")) {}

// The constructor is private, hence `new` in place of make_shared. A shared_ptr must own the
// bridge before a connection starts, since weak_from_this() gives nothing otherwise. Loaded pings
// are not sent here; they wait for the next sendPing or executePendingPings.
std::shared_ptr<CWCrossSelling2ServerBridgeImp> CWCrossSelling2ServerBridgeImp::serverBridgeWithDelegate(
    std::weak_ptr<CWCrossSelling2ServerBridgeDelegate> delegate,
    CWCrossSelling2ServiceConfiguration configuration) {
    std::shared_ptr<CWCrossSelling2ServerBridgeImp> bridge(
        new CWCrossSelling2ServerBridgeImp(std::move(delegate), std::move(configuration)));
    bridge->loadPendingPings();
    return bridge;
}

bool CWCrossSelling2ServerBridgeImp::sendPing(std::shared_ptr<CWCrossSelling2Ping> ping) {
    if (!ping || !ping->attributes.is_object() || ping->attributes.empty()) return false;
    // Read before the append, which would make it true for every ping.
    const bool othersPending = !pendingPings_.empty();
    pendingPings_.push_back(ping);
    limitPendingPings();
    // Saved before any transfer starts, so a ping is already handed to the file if the process
    // ends during the transfer.
    savePendingPings();
    // Earlier pings still waiting go out first, in list order, with the new one last; those
    // already on their way are skipped in startConnectionWithPing.
    if (othersPending) {
        executePendingPings();
    } else {
        startConnectionWithPing(ping);
    }
    return true;
}

void CWCrossSelling2ServerBridgeImp::executePendingPings() {
    // Starting a connection never changes the list, but the copy keeps that a non-issue.
    const auto pings = pendingPings_;
    for (const auto& ping : pings) sendPendingPing(ping);
}

// Checks the attributes again because pings loaded from the archive never passed the test in
// sendPing.
bool CWCrossSelling2ServerBridgeImp::sendPendingPing(const std::shared_ptr<CWCrossSelling2Ping>& ping) {
    if (!ping || !ping->attributes.is_object() || ping->attributes.empty()) return false;
    startConnectionWithPing(ping);
    return true;
}

void CWCrossSelling2ServerBridgeImp::startConnectionWithPing(
    const std::shared_ptr<CWCrossSelling2Ping>& ping) {
    // Compares ping objects, not contents: two separate pings with equal attributes are both sent.
    const bool onItsWay = std::any_of(
        pendingConnections_.begin(), pendingConnections_.end(),
        [&ping](const auto& connection) { return connection->ping() == ping && connection->executing; });
    if (onItsWay) return;
    CWCS_LOG("Sending action tracker information with URL %s ",
             addressForPing(*ping, Secrets::Redacted).c_str());
    auto connection = std::make_shared<CWCrossSelling2PingURLConnection>(
        ping, addressForPing(*ping, Secrets::Shown), configuration_.caFile);
    // Set here, not when the transfer begins, so that a second call made while the connection
    // still waits in the queue finds the ping on its way.
    connection->executing = true;
    pendingConnections_.push_back(connection);
    // The bridge is held weakly and locked only back on the library's queue. If it has gone by
    // then, the outcome is dropped and the ping is not removed from the saved list. The connection
    // and the queue manager are held strongly, as both are needed after the transfer.
    connectionQueue_.async([weak = weak_from_this(), connection, queueManager = queueManager_] {
        auto outcome = connection->perform();
        queueManager->executeBlockInCWCSQueue([weak, connection, outcome = std::move(outcome)] {
            if (auto bridge = weak.lock()) bridge->connectionDidFinish(connection, outcome);
        });
    });
}

// Leaves secrets readable, so the result must not go to the log.
std::string CWCrossSelling2ServerBridgeImp::addQueryStringToUrlString(std::string url,
                                                                      const json& dictionary) {
    return appendedQuery(std::move(url), dictionary, false);
}

std::optional<json> CWCrossSelling2ServerBridgeImp::answerFromBody(const std::string& body) {
    return platform::parseBoundedJson(body);
}

std::string CWCrossSelling2ServerBridgeImp::urlEscapeString(std::string_view text) {
    return platform::percentEncoded(text, platform::isUnreservedCharacter);
}

// The redacted form differs from the sent one only in the secret values and the cookie text, so a
// logged address still shows which parameters went out.
std::string CWCrossSelling2ServerBridgeImp::addressForPing(const CWCrossSelling2Ping& ping,
                                                           Secrets secrets) const {
    const bool redacted = secrets == Secrets::Redacted;
    std::string address = appendedQuery(configuration_.baseAddress + kPingPath, ping.attributes, redacted);
    if (!ping.cookies.empty()) {
        // No separator is added: "?a=12" with the cookie text "&s=1" gives "?a=12&s=1". Refused
        // text is skipped and the ping goes out without it.
        if (auto cookies = cookieTextForAddress(ping.cookies)) address += redacted ? kRedacted : *cookies;
    }
    return address;
}

// Drops one ping per pass until the list fits. The newest ping has no special standing: with 200
// "pg" pings waiting, a new "ps" makes 201 and is itself the one erased, so sendPing then starts
// only the others.
void CWCrossSelling2ServerBridgeImp::limitPendingPings() {
    while (pendingPings_.size() > kMaximumPendingPings) {
        auto kindIs = [](std::initializer_list<const char*> kinds) {
            return [kinds](const auto& ping) {
                return std::any_of(kinds.begin(), kinds.end(),
                                   [&ping](const char* kind) { return ping->identifier == kind; });
            };
        };
        auto oldest = std::find_if(pendingPings_.begin(), pendingPings_.end(), kindIs({"ps", "pu"}));
        if (oldest == pendingPings_.end())
            oldest = std::find_if_not(pendingPings_.begin(), pendingPings_.end(), kindIs({"pg"}));
        // Only "pg" pings are left: the list stays above the limit, and returning here keeps the
        // loop from running forever.
        if (oldest == pendingPings_.end()) return;
        pendingPings_.erase(oldest);
    }
}

// Matches by object and does nothing when limitPendingPings already dropped the ping during its
// transfer.
void CWCrossSelling2ServerBridgeImp::removePendingPing(const std::shared_ptr<CWCrossSelling2Ping>& ping) {
    pendingPings_.erase(std::remove(pendingPings_.begin(), pendingPings_.end(), ping), pendingPings_.end());
}

void CWCrossSelling2ServerBridgeImp::savePendingPings() const {
    std::vector<platform::KeyedArchive::Object> archived;
    for (const auto& ping : pendingPings_) archived.push_back(ping->archived());
    CWCrossSelling2Files::writeArchive(CWCrossSelling2Files::kPendingPings, archived);
}

// Replaces the list in memory. Entries that cannot be turned back into a ping are skipped and
// vanish from the file at the next save.
void CWCrossSelling2ServerBridgeImp::loadPendingPings() {
    pendingPings_.clear();
    for (const auto& object : CWCrossSelling2Files::readArchive(CWCrossSelling2Files::kPendingPings)) {
        if (auto ping = CWCrossSelling2Ping::fromArchived(object)) pendingPings_.push_back(std::move(ping));
    }
}

// Ends a connection on the library's queue: first the two lists are brought up to date, then the
// delegate and the observer are told. Status 0 or 503 leaves the ping pending; 200 and 404 both
// remove it. `ping` below refers into the connection, so it outlives its removal from the pending
// list.
void CWCrossSelling2ServerBridgeImp::connectionDidFinish(
    const std::shared_ptr<CWCrossSelling2PingURLConnection>& connection,
    const CWCrossSelling2PingURLConnection::Outcome& outcome) {
    connection->executing = false;
    pendingConnections_.erase(std::remove(pendingConnections_.begin(), pendingConnections_.end(), connection),
                              pendingConnections_.end());
    const auto& ping = connection->ping();
    const long status = outcome.statusCode;
    if (status == 0) {
        CWCS_LOG("Connection failed with error %s", outcome.error.c_str());
    } else {
        // Only the initial ping gets this message; an "a" that is missing or no integer is shown
        // as 0.
        if (status == 400 && ping->pingType == CWCrossSelling2Ping::kInitial) {
            const auto appKey = ping->attributes.value("a", json());
            platform::log(
                "CWCrossselling 2 ERROR : Received a 400 status code from the server. Are you sure the app "
                "with id  %d "
                "exists?",
                appKey.is_number_integer() ? appKey.get<int>() : 0);
        }
        // A 5xx answer comes from a service or proxy in trouble: the ping was not taken.
        const bool delivered = status < 500;
        if (delivered) {
            // Removed and saved before the delegate hears of the answer, so a ping the delegate
            // sends in return does not take this one along again.
            removePendingPing(ping);
            savePendingPings();
        }
        CWCS_LOG("Did receive response status code %ld", status);
        // A body that was cut short or is no JSON is ignored, but the ping still counts as
        // delivered.
        if (delivered && outcome.bodyComplete) {
            if (auto answer = answerFromBody(outcome.body)) {
                CWCS_LOG("Did receive json %s for URL: %s", redactedAnswer(*answer).dump().c_str(),
                         addressForPing(*ping, Secrets::Redacted).c_str());
                delegate_.call(&CWCrossSelling2ServerBridgeDelegate::receivedResponseFromServer, *answer);
            }
        }
    }
    // Runs for failed connections too, and last, so an observer sees the lists already updated.
    if (observer_) observer_(*ping, outcome);
}
