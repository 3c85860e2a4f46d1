#include "platform/localsocket/LocalSocketServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/localsocket/LineBuffer.h"

namespace platform {

namespace {

std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

void setWhy(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

// The folder of the socket: ours alone, or nothing.
bool securedFolder(const std::filesystem::path& folder, std::string* why) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        setWhy(why, errnoText("cannot make " + folder.string()));
        return false;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setWhy(why, errnoText(folder.string() + " is not a folder"));
        return false;
    }
    struct stat info {};
    const bool ours = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
    const bool narrowed = ours && ((info.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    if (!ours)
        setWhy(why, folder.string() + " belongs to another user");
    else if (!narrowed)
        setWhy(why, errnoText("cannot narrow " + folder.string() + " to mode 0700"));
    return ours && narrowed;
}

bool socketAddress(const std::filesystem::path& path, sockaddr_un& address, std::string* why) {
    address = {};
    address.sun_family = AF_UNIX;
    const auto& text = path.native();
    if (text.size() >= sizeof(address.sun_path)) {
        setWhy(why, "the socket path " + text + " is too long");
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// The user a test makes the servers take for ours; -1 for the process's own.
std::atomic<long> peerUserForTesting{-1};

bool peerIsUser(int fd, uid_t user) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == user;
}

// Whether the peer has sent something that is not read yet.
bool hasBytesWaiting(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool peerIsUs(int fd) {
    return peerIsUser(fd, ::geteuid());
}

}  // namespace

struct LocalSocketServer::State {
    using Clock = std::chrono::steady_clock;

    struct Connection {
        int fd = -1;
        // When a byte last came from the peer or went to it (this thread only).
        Clock::time_point lastActive;
        // The peer has sent a whole line (this thread only): it waits for an answer or takes part, and
        // keeps its place against newcomers.
        bool spoke = false;
        LineBuffer in{kMaximumLine};
        std::string out;        // guarded by mutex
        bool drop = false;      // guarded by mutex: too much piled up for the peer
        bool admitted = false;  // guarded by mutex: broadcasts reach the peer
    };

    Handlers handlers;
    Limits limits;
    int listenFd = -1;
    int wakeFd = -1;
    ino_t socketInode = 0;
    std::mutex mutex;
    std::map<ConnectionId, Connection> connections;
    ConnectionId nextId = 1;
    bool stopping = false;  // guarded by mutex
    // A refusal for want of room was logged since a peer last found room (this thread only).
    bool saidFull = false;
    // Newcomers that found every place taken by peers that cannot be dropped yet: each has a moment
    // to send its request, which takes the place of a silent peer (this thread only).
    struct Newcomer {
        int fd = -1;
        Clock::time_point since;
    };
    std::vector<Newcomer> waiting;
    static constexpr std::chrono::milliseconds kWaitForRequest{250};
    // Newcomers taken per look at the listening socket: enough to fill every place and the waiting
    // list once.
    static constexpr std::size_t kAcceptBatch = 2 * kMaximumConnections;
    std::thread thread;

    ~State() {
        for (auto& [id, connection] : connections) ::close(connection.fd);
        for (const auto& newcomer : waiting) ::close(newcomer.fd);
        if (listenFd >= 0) ::close(listenFd);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof(one));
    }

    // Caller holds the mutex.
    void queue(Connection& connection, std::string_view line) {
        if (connection.drop) return;
        if (connection.out.size() + line.size() + 1 > kMaximumPending) {
            connection.drop = true;
            connection.out.clear();
            return;
        }
        connection.out.append(line);
        connection.out.push_back('\n');
    }

    void run() noexcept;
    // Drops the peers idle for too long and answers how long poll() may wait for the next one to
    // be (-1: forever). Caller holds the mutex.
    int dropIdlePeers(Clock::time_point now);
    void acceptPeers();
    // Gives the newcomer a place (the caller has made room) and answers its id. Caller holds the mutex.
    ConnectionId place(int fd, Clock::time_point now);
    // Refuses a newcomer for want of room. Caller holds the mutex.
    void refuse(int fd);
    // Lets a newcomer wait a moment for its request; the one waiting the longest is refused when
    // too many wait.
    void letWait(int fd, Clock::time_point now);
    // Places the waiting newcomers whose request came (revents[i] is poll()'s for waiting[i]) and
    // refuses those that went or waited too long.
    void handleWaiting(const std::vector<short>& revents, Clock::time_point now);
    // How long poll() may wait before a waiting newcomer has waited too long (-1: forever).
    int untilNextRefusal(Clock::time_point now) const;
    // Makes room for one more peer by dropping the silent one idle the longest, when it has been idle
    // long enough or the newcomer has spoken; false when there is none to drop. Caller holds the mutex.
    bool replaceIdlePeer(Clock::time_point now, bool newcomerHasSpoken);
    // Reads what the peer sent into `lines`; false when the connection is to go.
    bool readFrom(ConnectionId id, Connection& connection, std::vector<std::string>& lines);
    // Caller holds the mutex.
    bool writeTo(Connection& connection);
    void close(ConnectionId id);
};

std::optional<std::filesystem::path> LocalSocketServer::runtimePath(std::string_view name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return std::nullopt;
    return std::filesystem::path(runtime) / "orbelin" / name;
}

std::unique_ptr<LocalSocketServer> LocalSocketServer::listen(const std::filesystem::path& path,
                                                             Handlers handlers, std::string* why) {
    return listen(path, std::move(handlers), why, Limits{});
}

std::unique_ptr<LocalSocketServer> LocalSocketServer::listen(const std::filesystem::path& path,
                                                             Handlers handlers, std::string* why,
                                                             Limits limits) {
    sockaddr_un address{};
    if (!socketAddress(path, address, why) || !securedFolder(path.parent_path(), why)) return nullptr;

    auto state = std::make_unique<State>();
    state->handlers = std::move(handlers);
    state->limits = limits;
    state->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    state->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state->listenFd < 0 || state->wakeFd < 0) {
        setWhy(why, errnoText("cannot make a socket"));
        return nullptr;
    }
    // A socket file left behind by an instance that is gone is taken over; a live one is not.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        std::string ignored;
        const int other = connect(path, &ignored);
        if (other >= 0) {
            ::close(other);
            setWhy(why, "another instance listens at " + path.string());
            return nullptr;
        }
        if (!S_ISSOCK(existing.st_mode) || ::unlink(path.c_str()) != 0) {
            setWhy(why, "cannot replace " + path.string());
            return nullptr;
        }
    }
    // The file bind() makes takes the socket's mode: 0600 from its first moment.
    if (::fchmod(state->listenFd, 0600) != 0 ||
        ::bind(state->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(state->listenFd, 8) != 0) {
        setWhy(why, errnoText("cannot listen at " + path.string()));
        return nullptr;
    }
    struct stat made {};
    if (::lstat(path.c_str(), &made) == 0) state->socketInode = made.st_ino;
    auto* raw = state.get();
    state->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<LocalSocketServer>(new LocalSocketServer(path, std::move(state)));
}

int LocalSocketServer::connect(const std::filesystem::path& path, std::string* why) {
    sockaddr_un address{};
    if (!socketAddress(path, address, why)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setWhy(why, errnoText("cannot make a socket"));
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        const int error = errno;
        setWhy(why, errnoText("cannot connect to " + path.string()));
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!peerIsUs(fd)) {
        setWhy(why, path.string() + " is served by another user");
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

LocalSocketServer::ScopedPeerUserForTesting::ScopedPeerUserForTesting(unsigned user) {
    peerUserForTesting = static_cast<long>(user);
}

LocalSocketServer::ScopedPeerUserForTesting::~ScopedPeerUserForTesting() {
    peerUserForTesting = -1;
}

LocalSocketServer::LocalSocketServer(std::filesystem::path path, std::unique_ptr<State> state)
    : path_(std::move(path)), state_(std::move(state)) {}

LocalSocketServer::~LocalSocketServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake();
    state_->thread.join();
    // Only the socket we made: another instance may have replaced a file we took for stale.
    struct stat now {};
    if (::lstat(path_.c_str(), &now) == 0 && now.st_ino == state_->socketInode) ::unlink(path_.c_str());
}

void LocalSocketServer::send(ConnectionId peer, std::string_view line) {
    {
        std::lock_guard lock(state_->mutex);
        const auto found = state_->connections.find(peer);
        if (found == state_->connections.end()) return;
        state_->queue(found->second, line);
    }
    state_->wake();
}

void LocalSocketServer::broadcast(std::string_view line) {
    {
        std::lock_guard lock(state_->mutex);
        for (auto& [id, connection] : state_->connections)
            if (connection.admitted) state_->queue(connection, line);
    }
    state_->wake();
}

void LocalSocketServer::admit(ConnectionId peer, std::string_view firstLine) {
    {
        std::lock_guard lock(state_->mutex);
        const auto found = state_->connections.find(peer);
        if (found == state_->connections.end()) return;
        if (!firstLine.empty()) state_->queue(found->second, firstLine);
        found->second.admitted = true;
    }
    state_->wake();
}

void LocalSocketServer::State::run() noexcept {
    std::vector<pollfd> polled;
    std::vector<ConnectionId> ids;
    std::vector<short> waitingEvents;
    for (;;) {
        polled.clear();
        ids.clear();
        polled.push_back({wakeFd, POLLIN, 0});
        polled.push_back({listenFd, POLLIN, 0});
        int timeout = -1;
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            timeout = dropIdlePeers(Clock::now());
            const int waitingTimeout = untilNextRefusal(Clock::now());
            if (waitingTimeout >= 0 && (timeout < 0 || waitingTimeout < timeout)) timeout = waitingTimeout;
            for (auto it = connections.begin(); it != connections.end();) {
                if (it->second.drop) {
                    platform::log("LocalSocketServer: dropped a peer that does not read");
                    ::close(it->second.fd);
                    it = connections.erase(it);
                    continue;
                }
                const short events = POLLIN | (it->second.out.empty() ? 0 : POLLOUT);
                polled.push_back({it->second.fd, events, 0});
                ids.push_back(it->first);
                ++it;
            }
        }
        const std::size_t firstWaiting = polled.size();
        for (const auto& newcomer : waiting) polled.push_back({newcomer.fd, POLLIN, 0});
        if (::poll(polled.data(), polled.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            platform::log("LocalSocketServer: poll failed: %s", std::strerror(errno));
            return;
        }
        if (polled[0].revents) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof(count));
        }
        waitingEvents.clear();
        for (std::size_t i = firstWaiting; i < polled.size(); ++i) waitingEvents.push_back(polled[i].revents);
        // Before any newcomer joins them, so that the events match the waiting ones.
        handleWaiting(waitingEvents, Clock::now());
        if (polled[1].revents) acceptPeers();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto revents = polled[i + 2].revents;
            if (!revents) continue;
            const auto id = ids[i];
            Connection* connection = nullptr;
            {
                std::lock_guard lock(mutex);
                const auto found = connections.find(id);
                if (found == connections.end()) continue;
                connection = &found->second;
                if ((revents & POLLOUT) && !writeTo(*connection)) {
                    ::close(connection->fd);
                    connections.erase(found);
                    continue;
                }
            }
            if (!(revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Only this thread erases connections: the entry stays while its lines are handed on.
            std::vector<std::string> lines;
            const bool open = readFrom(id, *connection, lines);
            for (auto& line : lines)
                if (handlers.received) handlers.received(id, std::move(line));
            if (!open) close(id);
        }
    }
}

int LocalSocketServer::State::dropIdlePeers(Clock::time_point now) {
    auto next = Clock::time_point::max();
    for (auto it = connections.begin(); it != connections.end();) {
        const auto until = it->second.lastActive + limits.idle;
        if (until <= now) {
            platform::logDebug("LocalSocketServer: dropped an idle peer");
            ::close(it->second.fd);
            it = connections.erase(it);
            continue;
        }
        next = std::min(next, until);
        ++it;
    }
    if (next == Clock::time_point::max()) return -1;
    // Rounded up, so that the peer is idle long enough when poll() returns.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

bool LocalSocketServer::State::replaceIdlePeer(Clock::time_point now, bool newcomerHasSpoken) {
    auto idlest = connections.end();
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if (it->second.spoke) continue;
        if (idlest == connections.end() || it->second.lastActive < idlest->second.lastActive) idlest = it;
    }
    if (idlest == connections.end()) return false;
    // A newcomer with a request waiting goes before a silent peer at once; a silent newcomer only
    // before one that has said nothing for a while, so that silent peers cannot push each other out.
    if (!newcomerHasSpoken && now - idlest->second.lastActive < limits.replaceable) return false;
    platform::logDebug("LocalSocketServer: a new peer takes the place of a silent one");
    ::close(idlest->second.fd);
    connections.erase(idlest);
    return true;
}

void LocalSocketServer::State::acceptPeers() {
    // A batch at a time: programs that reconnect the moment they are refused would otherwise keep
    // this loop going for ever, and the peers already placed would never be read or answered.
    for (std::size_t accepted = 0; accepted < kAcceptBatch; ++accepted) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                platform::log("LocalSocketServer: accept failed: %s", std::strerror(errno));
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        const long testUser = peerUserForTesting.load();
        if (!peerIsUser(fd, testUser >= 0 ? static_cast<uid_t>(testUser) : ::geteuid())) {
            platform::log("LocalSocketServer: refused a peer of another user");
            ::close(fd);
            continue;
        }
        ConnectionId id = 0;
        {
            std::lock_guard lock(mutex);
            const auto now = Clock::now();
            if (connections.size() >= kMaximumConnections && !replaceIdlePeer(now, hasBytesWaiting(fd))) {
                letWait(fd, now);
                continue;
            }
            id = place(fd, now);
        }
        if (handlers.connected) handlers.connected(id);
    }
}

LocalSocketServer::ConnectionId LocalSocketServer::State::place(int fd, Clock::time_point now) {
    saidFull = false;
    const auto id = nextId++;
    auto& connection = connections[id];
    connection.fd = fd;
    connection.lastActive = now;
    connection.admitted = !handlers.connected;
    return id;
}

void LocalSocketServer::State::refuse(int fd) {
    // Once until a peer finds room again: a program that keeps connecting does not fill the log.
    if (!saidFull)
        platform::log("LocalSocketServer: refused a peer: %zu are connected and busy", connections.size());
    saidFull = true;
    ::close(fd);
}

void LocalSocketServer::State::letWait(int fd, Clock::time_point now) {
    if (waiting.size() >= kMaximumConnections) {
        refuse(waiting.front().fd);
        waiting.erase(waiting.begin());
    }
    waiting.push_back({fd, now});
}

void LocalSocketServer::State::handleWaiting(const std::vector<short>& revents, Clock::time_point now) {
    if (waiting.empty()) return;
    std::unique_lock lock(mutex);
    std::vector<Newcomer> still;
    std::vector<ConnectionId> placed;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const auto& newcomer = waiting[i];
        const bool heard = i < revents.size() && revents[i] != 0;
        if (heard && hasBytesWaiting(newcomer.fd)) {
            if (connections.size() < kMaximumConnections || replaceIdlePeer(now, true)) {
                placed.push_back(place(newcomer.fd, now));
            } else {
                refuse(newcomer.fd);
            }
        } else if (heard || now - newcomer.since >= kWaitForRequest) {
            // Gone, or silent for too long.
            refuse(newcomer.fd);
        } else {
            still.push_back(newcomer);
        }
    }
    waiting = std::move(still);
    lock.unlock();
    // The handler runs without the mutex, as for any newcomer.
    if (handlers.connected)
        for (const auto id : placed) handlers.connected(id);
}

int LocalSocketServer::State::untilNextRefusal(Clock::time_point now) const {
    if (waiting.empty()) return -1;
    // The first has waited the longest; rounded up, so that it has waited long enough when poll() returns.
    const auto left = std::max(waiting.front().since + kWaitForRequest - now, Clock::duration::zero());
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

bool LocalSocketServer::State::readFrom(ConnectionId, Connection& connection,
                                        std::vector<std::string>& lines) {
    char chunk[64 * 1024];
    // A bounded share per round, so that a peer that never stops writing cannot hold the thread.
    for (int round = 0; round < 16; ++round) {
        const auto count = ::recv(connection.fd, chunk, sizeof(chunk), 0);
        if (count == 0) return false;
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        connection.lastActive = Clock::now();
        if (!connection.in.append(std::string_view(chunk, static_cast<std::size_t>(count)))) {
            platform::log("LocalSocketServer: dropped a peer whose line is longer than %zu bytes",
                          kMaximumLine);
            return false;
        }
        while (auto line = connection.in.next()) {
            lines.push_back(std::move(*line));
            connection.spoke = true;
        }
    }
    return true;
}

bool LocalSocketServer::State::writeTo(Connection& connection) {
    while (!connection.out.empty()) {
        const auto count = ::send(connection.fd, connection.out.data(), connection.out.size(), MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        connection.out.erase(0, static_cast<std::size_t>(count));
        connection.lastActive = Clock::now();
    }
    return true;
}

void LocalSocketServer::State::close(ConnectionId id) {
    std::lock_guard lock(mutex);
    const auto found = connections.find(id);
    if (found == connections.end()) return;
    ::close(found->second.fd);
    connections.erase(found);
}

}  // namespace platform
