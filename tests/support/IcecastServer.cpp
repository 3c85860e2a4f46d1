#include "tests/support/IcecastServer.h"

#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/runloop/RunLoop.h"
#include "platform/text/Utf8.h"
#include "tests/support/Fetch.h"
#include "tests/support/FreePort.h"

namespace zkxtest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWebRoot = "/usr/share/icecast2/web";
constexpr const char* kAdminRoot = "/usr/share/icecast2/admin";
// How long Icecast and its sources may take to come up, and its statistics to follow a change: an
// idle machine's time with a wide margin, as a busy one needs it (a deadline that is met costs
// nothing), times ZKX_TEST_TIMEOUT_SCALE. Each request within has a time-out of its own, shorter.
constexpr auto kStartTimeout = 60s;

std::string randomHex(std::size_t bytes) {
    std::random_device random;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned value = random() & 0xff;
        text += kDigits[value >> 4];
        text += kDigits[value & 0xf];
    }
    return text;
}

std::string percentEncoded(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.' || byte == '~') {
            text += c;
        } else {
            text += '%';
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0xf];
        }
    }
    return text;
}

// UTF-8 text as ISO-8859-1 bytes; throws when a character does not fit.
std::string latin1(std::string_view utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
        } else if ((lead == 0xc2 || lead == 0xc3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xc0) == 0x80) {
            bytes += static_cast<char>(((lead & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
        } else {
            throw std::invalid_argument("title does not fit in ISO-8859-1: " + std::string(utf8));
        }
    }
    return bytes;
}

// Who icecast2 runs as when the tests run as root, which it refuses: the
// package's own user, or nobody.
struct Account {
    std::string name;
    ChildProcess::User ids;
};

Account unprivilegedAccount() {
    for (const char* name : {"icecast2", "nobody"}) {
        if (const passwd* user = getpwnam(name)) return Account{user->pw_name, {user->pw_uid, user->pw_gid}};
    }
    throw std::runtime_error("icecast: running as root, but there is neither an icecast2 nor a nobody user");
}

void giveTo(const std::filesystem::path& directory, const Account& account) {
    auto change = [&](const std::filesystem::path& path) {
        if (chown(path.c_str(), account.ids.uid, account.ids.gid) != 0) {
            throw std::runtime_error("icecast: cannot give " + path.string() + " to " + account.name);
        }
    };
    change(directory);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) change(entry.path());
}

std::string configuration(int port, const std::filesystem::path& directory, const std::string& sourcePassword,
                          const std::string& adminPassword, int burstBytes) {
    std::ostringstream xml;
    xml << "<icecast>\n"
        << "  <location>tests</location>\n"
        << "  <admin>tests@localhost</admin>\n"
        << "  <hostname>127.0.0.1</hostname>\n"
        << "  <limits>\n"
        << "    <clients>100</clients>\n"
        << "    <sources>32</sources>\n"
        << "    <queue-size>524288</queue-size>\n"
        << "    <client-timeout>30</client-timeout>\n"
        << "    <header-timeout>15</header-timeout>\n"
        << "    <source-timeout>5</source-timeout>\n"
        << "    <burst-on-connect>1</burst-on-connect>\n"
        << "    <burst-size>" << burstBytes << "</burst-size>\n"
        << "  </limits>\n"
        << "  <authentication>\n"
        << "    <source-password>" << sourcePassword << "</source-password>\n"
        << "    <relay-password>" << sourcePassword << "</relay-password>\n"
        << "    <admin-user>admin</admin-user>\n"
        << "    <admin-password>" << adminPassword << "</admin-password>\n"
        << "  </authentication>\n"
        << "  <listen-socket>\n"
        << "    <port>" << port << "</port>\n"
        << "    <bind-address>127.0.0.1</bind-address>\n"
        << "  </listen-socket>\n"
        << "  <fileserve>1</fileserve>\n"
        << "  <paths>\n"
        << "    <basedir>" << directory.string() << "</basedir>\n"
        << "    <logdir>" << (directory / "log").string() << "</logdir>\n"
        << "    <webroot>" << kWebRoot << "</webroot>\n"
        << "    <adminroot>" << kAdminRoot << "</adminroot>\n"
        << "    <pidfile>" << (directory / "icecast.pid").string() << "</pidfile>\n"
        << "  </paths>\n"
        << "  <logging>\n"
        << "    <accesslog>access.log</accesslog>\n"
        << "    <errorlog>error.log</errorlog>\n"
        << "    <loglevel>3</loglevel>\n"
        << "  </logging>\n"
        << "  <security>\n"
        << "    <chroot>0</chroot>\n"
        << "  </security>\n"
        << "</icecast>\n";
    return xml.str();
}

std::vector<std::string> sourceArguments(const IcecastServer::Source& source, const std::string& target) {
    const std::string rate = std::to_string(source.sampleRate);
    const std::string input = source.sound == IcecastServer::Sound::Tone
                                  ? "sine=frequency=440:sample_rate=" + rate
                                  : "anoisesrc=color=pink:amplitude=0.5:sample_rate=" + rate +
                                        ",bandpass=f=1000:width_type=h:w=2400,tremolo=f=4:d=0.9";
    std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "warning"};
    // -re: in real time, as a live source does.
    arguments.insert(arguments.end(), {"-re", "-f", "lavfi", "-i", input});
    arguments.insert(arguments.end(), {"-ac", "2", "-b:a", std::to_string(source.bitrateKbps) + "k"});
    switch (source.codec) {
        case IcecastServer::Codec::Mp3:
            // A bare MP3 stream, as stations send it: no ID3 tag, no Xing frame.
            arguments.insert(arguments.end(), {"-c:a", "libmp3lame", "-f", "mp3", "-id3v2_version", "0",
                                               "-write_xing", "0", "-content_type", "audio/mpeg"});
            break;
        case IcecastServer::Codec::Aac:
            arguments.insert(arguments.end(), {"-c:a", "aac", "-f", "adts", "-content_type", "audio/aac"});
            break;
        case IcecastServer::Codec::OggVorbis:
            arguments.insert(arguments.end(),
                             {"-c:a", "libvorbis", "-f", "ogg", "-content_type", "application/ogg"});
            break;
    }
    if (!source.streamName.empty()) arguments.insert(arguments.end(), {"-ice_name", source.streamName});
    if (!source.genre.empty()) arguments.insert(arguments.end(), {"-ice_genre", source.genre});
    arguments.insert(arguments.end(), {"-ice_public", "0", target});
    return arguments;
}

// Waits, on the kernel's events rather than by polling, until the file `log` holds `text`: true
// then, false when `process` exits first or after `timeout`.
bool waitForText(const std::filesystem::path& log, std::string_view text, const ChildProcess& process,
                 std::chrono::milliseconds timeout) {
    const int changes = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (changes < 0) throw std::system_error(errno, std::generic_category(), "inotify_init1");
    // The folder, since the file may not exist yet.
    const bool watching =
        inotify_add_watch(changes, log.parent_path().c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE) >= 0;
    const int error = errno;
    auto holdsText = [&] {
        std::ifstream in(log, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return content.find(text) != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool found = false;
    while (watching && !(found = holdsText())) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) break;
        pollfd events[] = {{.fd = changes, .events = POLLIN, .revents = 0},
                           {.fd = process.exitDescriptor(), .events = POLLIN, .revents = 0}};
        if (poll(events, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        if (events[1].revents != 0) {
            found = holdsText();
            break;
        }
        char buffer[4096];
        while (read(changes, buffer, sizeof buffer) > 0) {
        }
    }
    close(changes);
    if (!watching)
        throw std::system_error(error, std::generic_category(), "inotify_add_watch " + log.string());
    return found;
}

// The end of a program's log, for error messages.
std::string logTail(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t kTail = 2000;
    return text.size() > kTail ? "..." + text.substr(text.size() - kTail) : text;
}

// A status or a part of it as a wait's error quotes it.
std::string brief(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).substr(0, 500);
}

// The entry of the mount listened to at `url` in the status `stats`, or null when it has none.
nlohmann::json mountIn(const nlohmann::json& stats, const std::string& url) {
    const auto sources = stats.find("source");
    if (sources == stats.end()) return nullptr;
    // One source comes as an object, several as an array.
    const nlohmann::json list = sources->is_array() ? *sources : nlohmann::json::array({*sources});
    for (const nlohmann::json& source : list) {
        if (source.value("listenurl", "") == url) return source;
    }
    return nullptr;
}

}  // namespace

std::string IcecastServer::unavailableReason() {
    if (!ChildProcess::findProgram("icecast2")) return "icecast2 is not installed (Debian package icecast2)";
    if (!ChildProcess::findProgram("ffmpeg")) return "ffmpeg is not installed (Debian package ffmpeg)";
    if (!std::filesystem::exists(std::filesystem::path(kWebRoot) / "status-json.xsl")) {
        return std::string("icecast2's web files are missing from ") + kWebRoot;
    }
    return {};
}

IcecastServer::IcecastServer() : IcecastServer(Options{}) {}

IcecastServer::IcecastServer(const Options& options) : options_(options) {
    sourcePassword_ = randomHex(12);
    adminPassword_ = randomHex(12);
    // Another program may take the free port before icecast2 binds it, and a machine short of
    // something for a moment may end it as it starts: icecast2 then exits, and starts again on
    // another port until the start's deadline. A slow start is waited for, never started again.
    const auto deadline = std::chrono::steady_clock::now() + platform::RunLoop::scaledTimeout(kStartTimeout);
    int attempts = 0;
    for (;;) {
        ++attempts;
        if (tryStart()) return;
        if (attempts >= 3 && std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(250ms);
    }
    throw std::runtime_error("icecast: exited before its status was whole, " + std::to_string(attempts) +
                             " times; the last one on port " + std::to_string(port_) + " " +
                             icecast_->howItEnded() + "; its output:\n" +
                             logTail(directory() / "icecast.out") + "\nerror.log:\n" +
                             logTail(directory() / "log" / "error.log"));
}

IcecastServer::~IcecastServer() {
    for (auto& [mount, process] : sources_) process->stop(1s);
    sources_.clear();
    if (icecast_) icecast_->stop(3s);
}

bool IcecastServer::tryStart() {
    if (icecast_) icecast_->stop(3s);
    icecast_.reset();
    const bool root = geteuid() == 0;
    // Under root the directory must be reachable by icecast2's user, and
    // $TMPDIR may well be private to root.
    directory_ = root ? std::make_unique<TempDir>("/tmp") : std::make_unique<TempDir>();
    std::filesystem::create_directory(directory() / "log");
    port_ = freeLoopbackPort();
    std::optional<Account> owner;
    if (root) owner = unprivilegedAccount();
    const std::filesystem::path config = directory() / "icecast.xml";
    std::ofstream(config) << configuration(port_, directory(), sourcePassword_, adminPassword_,
                                           options_.burstBytes);
    if (owner) giveTo(directory(), *owner);

    // Rather than let icecast2 change its user itself (<changeowner>), it starts
    // as that user: a process that changes its user loses the signal that
    // kills it when the test dies.
    icecast_ = std::make_unique<ChildProcess>(std::vector<std::string>{"icecast2", "-c", config.string()},
                                              directory() / "icecast.out",
                                              owner ? std::optional(owner->ids) : std::nullopt);
    // icecast2 says it has started once its socket listens, and exits instead
    // when another program holds the port.
    const auto startTimeout = platform::RunLoop::scaledTimeout(kStartTimeout);
    if (!waitForText(directory() / "log" / "error.log", "server started", *icecast_, startTimeout)) {
        if (!icecast_->running()) return false;
        throw std::runtime_error("icecast: does not say \"server started\" on port " + std::to_string(port_) +
                                 " within " + std::to_string(startTimeout.count()) + " ms; its output:\n" +
                                 logTail(directory() / "icecast.out") + "\nerror.log:\n" +
                                 logTail(directory() / "log" / "error.log"));
    }
    // Its statistics are filled a moment later by a thread of their own, which
    // says nothing when done: the status is whole once it names the location.
    try {
        waitUntil("a whole status", [&](std::string& seen) {
            // An exit after "server started" is an exit all the same: start again, as above.
            if (!icecast_->running()) throw GiveUp("icecast2 exited");
            const nlohmann::json stats = askStatus();
            seen = brief(stats);
            return stats.value("location", "") == "tests";
        });
    } catch (const GiveUp&) {
        return false;
    }
    return true;
}

std::string IcecastServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string IcecastServer::mountUrl(std::string_view mount) const {
    return baseUrl() + std::string(mount);
}

void IcecastServer::waitUntil(const std::string& what, const Probe& probe) const {
    zkxtest::waitUntil(what + " from icecast on port " + std::to_string(port_), kStartTimeout, probe);
}

void IcecastServer::startSource(const std::string& mount, const Source& source) {
    if (mount.empty() || mount[0] != '/')
        throw std::invalid_argument("icecast: a mount starts with '/': " + mount);
    if (sources_.contains(mount)) throw std::logic_error("icecast: " + mount + " already has a source");
    const std::string target =
        "icecast://source:" + sourcePassword_ + "@127.0.0.1:" + std::to_string(port_) + mount;
    std::string logName = mount.substr(1);
    for (char& c : logName) {
        if (c == '/') c = '_';
    }
    const std::filesystem::path log = directory() / ("source-" + logName + ".log");
    auto process = std::make_unique<ChildProcess>(sourceArguments(source, target), log);
    try {
        waitUntil("the status of " + mount + " live", [&](std::string& seen) {
            if (!process->running()) throw GiveUp("ffmpeg exited");
            const nlohmann::json stats = askStatus();
            seen = brief(stats);
            // Icecast lists the mount a moment before its name.
            const nlohmann::json entry = mountIn(stats, mountUrl(mount));
            return entry.is_object() &&
                   (source.streamName.empty() || entry.value("server_name", "") == source.streamName);
        });
    } catch (const std::runtime_error& error) {
        process->stop(std::chrono::seconds(1));
        throw std::runtime_error("icecast: the source of " + mount + " did not go live (" + error.what() +
                                 "); ffmpeg says:\n" + logTail(log) + "\nerror.log:\n" +
                                 logTail(directory() / "log" / "error.log"));
    }
    sources_[mount] = std::move(process);
    settings_[mount] = source;
}

void IcecastServer::stopSource(const std::string& mount) {
    const auto it = sources_.find(mount);
    if (it == sources_.end()) throw std::logic_error("icecast: " + mount + " has no source");
    it->second->stop(std::chrono::seconds(1));
    sources_.erase(it);
    waitUntil("a status without " + mount + " once its source stopped", [&](std::string& seen) {
        const nlohmann::json entry = mountIn(askStatus(), mountUrl(mount));
        seen = brief(entry);
        return entry.is_null();
    });
}

void IcecastServer::restartSource(const std::string& mount) {
    const auto it = settings_.find(mount);
    if (it == settings_.end()) throw std::logic_error("icecast: " + mount + " never had a source");
    const Source settings = it->second;
    if (sources_.contains(mount)) stopSource(mount);
    startSource(mount, settings);
}

void IcecastServer::setTitle(const std::string& mount, std::string_view title, TitleEncoding encoding) {
    std::string url = baseUrl() + "/admin/metadata?mount=" + percentEncoded(mount) + "&mode=updinfo&song=";
    if (encoding == TitleEncoding::Latin1) {
        url += percentEncoded(latin1(title)) + "&charset=ISO-8859-1";
    } else {
        url += percentEncoded(title) + "&charset=UTF-8";
    }
    // Setting the same title twice does no harm: a request whose answer was lost goes again.
    waitUntil("the title of " + mount + " taken", [&](std::string& seen) {
        const FetchResult answer =
            fetch(url, {.basicAuth = "admin:" + adminPassword_, .timeout = options_.requestTimeout});
        seen = answer.ok() ? "HTTP " + std::to_string(answer.status) + ": " + answer.body : answer.error;
        return answer.ok() && answer.status == 200 &&
               answer.body.find("<return>1</return>") != std::string::npos;
    });
    // Icecast's statistics catch up on their own thread.
    waitUntil("the new title in the status of " + mount, [&](std::string& seen) {
        const nlohmann::json entry = mountIn(askStatus(), mountUrl(mount));
        seen = brief(entry);
        return entry.is_object() && entry.value("title", "") == title;
    });
}

nlohmann::json IcecastServer::status() const {
    nlohmann::json stats;
    waitUntil("a status", [&](std::string&) {
        stats = askStatus();
        return true;
    });
    return stats;
}

nlohmann::json IcecastServer::askStatus() const {
    const FetchResult answer = fetch(baseUrl() + "/status-json.xsl", {.timeout = options_.requestTimeout});
    if (!answer.ok() || answer.status != 200) {
        throw std::runtime_error("icecast: no status (" +
                                 (answer.ok() ? std::to_string(answer.status) : answer.error) + ")");
    }
    try {
        // Icecast writes a title's control characters into its JSON as they are.
        return nlohmann::json::parse(platform::printableText(answer.body)).at("icestats");
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("icecast: unreadable status: ") + error.what() + "\n" +
                                 answer.body);
    }
}

nlohmann::json IcecastServer::mountStatus(std::string_view mount) const {
    return mountIn(status(), mountUrl(mount));
}

}  // namespace zkxtest
