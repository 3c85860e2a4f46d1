/*
 * Collects SDK calls under one mutex, writing them to a file, keeping them in memory, or both. A
 * call is stamped with the time since the log was made and has its arguments redacted before it
 * goes to either place, so neither holds the raw values. The file can be attached or replaced
 * while other threads record.
 */
#include "platform/sdk/CallLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/text/Text.h"

namespace sdk {
namespace {

// Matches any part of the name in any case, so "apiKey" counts, and so does "keyboard".
bool isSecretName(std::string_view text) {
    const std::string name = platform::asciiLowercased(text);
    for (const char* word : {"token", "key", "secret", "password"}) {
        if (name.find(word) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

CallLog::CallLog(Keep keep) : start_(platform::Clock::current()->now()), keep_(keep) {}

CallLog::~CallLog() {
    if (file_) std::fclose(file_);
}

std::shared_ptr<CallLog> CallLog::shared() {
    return platform::SharedInstance<CallLog>::get([] { return std::make_shared<CallLog>(); });
}

// Walks objects and arrays and builds a copy. {"auth":{"userToken":"abc","id":7}} keeps id and
// loses only the token's value, whereas an object or array under a matching name is replaced
// whole.
nlohmann::json CallLog::redacted(const nlohmann::json& arguments) {
    if (arguments.is_array()) {
        nlohmann::json copy = nlohmann::json::array();
        for (const auto& element : arguments) copy.push_back(redacted(element));
        return copy;
    }
    if (!arguments.is_object()) return arguments;
    nlohmann::json copy = nlohmann::json::object();
    for (const auto& [name, value] : arguments.items()) {
        // A null stays null, so the log still shows that no value was given.
        copy[name] = isSecretName(name) && !value.is_null() ? nlohmann::json("<redacted>") : redacted(value);
    }
    return copy;
}

std::string CallLog::line(const Call& call) {
    // The replace handler puts a substitute character for invalid UTF-8, where the default handler
    // would throw. An indent of -1 keeps the call on one line.
    return nlohmann::json{{"t", call.time}, {"sdk", call.sdk}, {"call", call.name}, {"args", call.arguments}}
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void CallLog::record(std::string_view sdk, std::string_view name, nlohmann::json arguments) {
    std::lock_guard lock(mutex_);
    // Leaves before the arguments are copied and redacted, since the result would go nowhere.
    if (!file_ && keep_ == Keep::Nothing) return;
    const auto elapsed = platform::Clock::current()->now() - start_;
    Call call{std::chrono::duration<double>(elapsed).count(), std::string(sdk), std::string(name),
              redacted(arguments)};
    if (file_) {
        const std::string text = line(call) + "\n";
        std::fwrite(text.data(), 1, text.size(), file_);
        // Flushing after each call leaves the lines so far in the file even if the process then
        // crashes.
        std::fflush(file_);
    }
    // Moving empties `call`, so this has to follow the write to the file.
    if (keep_ == Keep::Calls) calls_.push_back(std::move(call));
}

std::vector<Call> CallLog::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> CallLog::names(std::string_view sdk) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& call : calls_) {
        if (call.sdk == sdk) names.push_back(call.name);
    }
    return names;
}

void CallLog::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::optional<std::string> CallLog::writeTo(const std::filesystem::path& file) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::string(std::strerror(errno));
    // An existing file keeps its mode through O_CREAT: narrow it.
    if (::fchmod(fd, 0600) != 0) {
        // close() may change errno, so the reason is saved first.
        const int error = errno;
        ::close(fd);
        return std::string(std::strerror(error));
    }
    std::FILE* stream = ::fdopen(fd, "w");
    if (!stream) {
        const int error = errno;
        ::close(fd);
        return std::string(std::strerror(error));
    }
    // The lock is taken only once the new stream is ready: opening does not hold up record(), and
    // a failed attempt leaves the earlier file attached.
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = stream;
    return std::nullopt;
}

}  // namespace sdk
