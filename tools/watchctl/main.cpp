// watchctl [--socket PATH] [--timeout SECONDS] COMMAND
//
//   context                      prints the application context the phone publishes
//   request N                    sends {"request": N}; prints the reply (1: the context it sends again)
//   action play [CLASS ID]       plays the item of that kind and id ("radio 12"), or, without one, what
//                                the phone starts by itself
//   action play CLASS ID CLASS ID ...
//                                plays the items as a queue, the first one first
//   action stop                  stops playback
//   action favorite CLASS ID     adds the item to the favourites
//   action unfavorite CLASS ID   removes it
//
// Stands in for the companion watch application: it connects to the running application's watch
// socket ($XDG_RUNTIME_DIR/orbelin/watch.sock, or PATH), sends one message that waits for its reply
// and prints what comes back as indented JSON. Exit codes: 0 done, 1 no application, no answer
// within the time-out (10 s) or a broken answer, 2 wrong usage. -h or --help prints the usage on
// standard output.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/localsocket/LineBuffer.h"
#include "platform/localsocket/LocalSocketServer.h"
#include "platform/process/CommandLineRun.h"
#include "platform/text/BoundedJson.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kMessageId = 1;

constexpr const char* kUsage =
    "usage: watchctl [--socket PATH] [--timeout SECONDS] context\n"
    "       watchctl [...] request N\n"
    "       watchctl [...] action play [CLASS ID ...] | stop | favorite CLASS ID | unfavorite CLASS ID\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::optional<std::int64_t> number(const std::string& text) {
    try {
        std::size_t used = 0;
        const auto value = std::stoll(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// {"class": CLASS, "id": ID}: the phone finds the item by these alone.
std::optional<json> itemTag(const std::vector<std::string>& words, std::size_t at) {
    if (words.size() != at + 2) return std::nullopt;
    const auto id = number(words[at + 1]);
    if (!id) return std::nullopt;
    return json{{"class", words[at]}, {"id", *id}};
}

// The message body of the command, and whether the command waits for a context rather than a reply.
std::optional<json> messageOf(const std::vector<std::string>& words, bool& wantsContext) {
    wantsContext = false;
    if (words.size() == 1 && words[0] == "context") {
        wantsContext = true;
        return json{{"request", 1}};
    }
    if (words.size() == 2 && words[0] == "request") {
        const auto request = number(words[1]);
        if (!request) return std::nullopt;
        wantsContext = *request == 1;
        return json{{"request", *request}};
    }
    if (words.size() < 2 || words[0] != "action") return std::nullopt;
    const auto& verb = words[1];
    if (verb == "stop" && words.size() == 2) return json{{"player_action", 0}};
    if (verb == "play" && words.size() == 2) return json{{"player_action", 1}};
    if (verb == "play" && words.size() == 4) {
        auto tag = itemTag(words, 2);
        if (!tag) return std::nullopt;
        return json{{"player_action", 1}, {"current_object_player", *tag}};
    }
    if (verb == "play" && words.size() % 2 == 0) {
        json tags = json::array();
        for (std::size_t at = 2; at < words.size(); at += 2) {
            auto tag = itemTag({words.begin() + at, words.begin() + at + 2}, 0);
            if (!tag) return std::nullopt;
            tags.push_back(std::move(*tag));
        }
        return json{{"player_action", 1}, {"current_objects_player", std::move(tags)}};
    }
    if (verb == "favorite" || verb == "unfavorite") {
        auto tag = itemTag(words, 2);
        if (!tag) return std::nullopt;
        return json{{"favorite_action", verb == "favorite" ? 0 : 1}, {"object_tag", *tag}};
    }
    return std::nullopt;
}

bool sendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const auto count = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> socketPath;
    double timeout = 10;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (platform::isHelpOption(arg)) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--socket" && i + 1 < argc) {
            socketPath = argv[++i];
        } else if (arg == "--timeout" && i + 1 < argc) {
            char* end = nullptr;
            timeout = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(timeout > 0 && timeout <= 3600)) return usage();
        } else {
            words.emplace_back(arg);
        }
    }
    bool wantsContext = false;
    const auto body = messageOf(words, wantsContext);
    if (!body) return usage();
    if (!socketPath) socketPath = platform::LocalSocketServer::runtimePath("watch.sock");
    if (!socketPath) {
        std::fprintf(stderr, "watchctl: XDG_RUNTIME_DIR is not set to a folder\n");
        return 1;
    }

    std::string why;
    const int fd = platform::LocalSocketServer::connect(*socketPath, &why);
    if (fd < 0) {
        std::fprintf(stderr, "watchctl: %s\n", why.c_str());
        return 1;
    }
    const json message = {{"type", "message"}, {"id", kMessageId}, {"body", *body}};
    if (!sendAll(fd, message.dump() + "\n")) {
        std::fprintf(stderr, "watchctl: the application closed the link\n");
        ::close(fd);
        return 1;
    }

    // A context asked for arrives as a context line (the one sent on connecting will do); anything
    // else ends with the reply line, which may say that no reply comes.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    platform::LineBuffer lines(platform::LocalSocketServer::kMaximumLine);
    for (;;) {
        while (auto line = lines.next()) {
            const auto received = platform::parseBoundedJson(*line);
            if (!received || !received->is_object()) {
                std::fprintf(stderr, "watchctl: the application sent a line that is not JSON\n");
                ::close(fd);
                return 1;
            }
            const auto type = received->value("type", "");
            if (wantsContext && type == "context") {
                std::printf(
                    "%s\n",
                    (*received)["context"].dump(2, ' ', false, json::error_handler_t::replace).c_str());
                ::close(fd);
                return 0;
            }
            if (!wantsContext && type == "reply" && received->value("id", 0) == kMessageId) {
                if (received->contains("body"))
                    std::printf(
                        "%s\n",
                        (*received)["body"].dump(2, ' ', false, json::error_handler_t::replace).c_str());
                ::close(fd);
                return 0;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd polled{fd, POLLIN, 0};
        const int ready = ::poll(&polled, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char chunk[64 * 1024];
        const auto count = ::recv(fd, chunk, sizeof(chunk), 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            std::fprintf(stderr, "watchctl: the application closed the link\n");
            ::close(fd);
            return 1;
        }
        if (!lines.append(std::string_view(chunk, static_cast<std::size_t>(count)))) {
            std::fprintf(stderr, "watchctl: the application sent a line that is too long\n");
            ::close(fd);
            return 1;
        }
    }
    std::fprintf(stderr, "watchctl: no answer within %g s\n", timeout);
    ::close(fd);
    return 1;
}
