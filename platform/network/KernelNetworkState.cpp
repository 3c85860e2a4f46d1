/*
 * Reads the links and the main table's default routes over rtnetlink and derives one status from
 * them. status() makes both dumps afresh at every call. The first observe() starts a thread that
 * takes kernel messages merely as a hint to call status() again, and posts only when the result
 * differs from last_. The mutex guards the start and the end of that thread; watch() itself does
 * not lock it.
 */
#include "platform/network/KernelNetworkState.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <system_error>
#include <utility>

#include "platform/Log.h"

namespace platform {

namespace {

constexpr const char* kChanged = "changed";
constexpr size_t kReceiveBuffer = 32768;

// An owned file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The source is left with -1, so that only one of the two closes the descriptor.
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

private:
    int fd_;
};

// With groups 0 the socket serves dumps only; a group mask also subscribes it to the kernel's
// change messages. An empty Descriptor means failure.
Descriptor routeSocket(uint32_t groups) {
    Descriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!socket) return socket;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = groups;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return Descriptor();
    return socket;
}

// Sends a dump request of `type` and hands every message of the answer to
// `each`; false when the kernel cannot be asked or answers an error.
bool dump(int fd, uint16_t type, const std::function<void(const nlmsghdr&)>& each) {
    struct {
        nlmsghdr header;
        rtgenmsg message;
    } request{};
    // The length counts the 16-byte header and the one-byte rtgenmsg, so 17 bytes are sent,
    // without the struct's padding.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.rtgen_family = AF_UNSPEC;
    if (::send(fd, &request, request.header.nlmsg_len, 0) < 0) return false;

    alignas(nlmsghdr) char buffer[kReceiveBuffer];
    for (;;) {
        // An answer may span several datagrams, each with several messages; only NLMSG_DONE ends
        // it.
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return false;
        auto length = static_cast<unsigned>(received);
        for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_type == NLMSG_DONE) return true;
            // Messages handed to `each` before the error stay with the caller, who must look at
            // the result to discard them.
            if (header->nlmsg_type == NLMSG_ERROR) return false;
            each(*header);
        }
    }
}

// Calls `each` with every attribute of the message, whose fixed part is `fixed` bytes long.
template <class Each>
void forEachAttribute(const nlmsghdr& header, size_t fixed, Each each) {
    // Signed on purpose: a message shorter than its fixed part gives a negative length, which
    // RTA_OK rejects, so the loop does not start.
    int length = static_cast<int>(header.nlmsg_len) - static_cast<int>(NLMSG_LENGTH(fixed));
    for (auto* attribute = reinterpret_cast<const rtattr*>(
             reinterpret_cast<const char*>(NLMSG_DATA(&header)) + NLMSG_ALIGN(fixed));
         RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        each(*attribute);
    }
}

uint32_t u32(const rtattr& attribute) {
    uint32_t value = 0;
    // A payload that is too short gives 0. The copy avoids reading through a pointer of another
    // type.
    if (RTA_PAYLOAD(&attribute) >= sizeof value) std::memcpy(&value, RTA_DATA(&attribute), sizeof value);
    return value;
}

struct Link {
    std::string name;
    bool up = false;
};

}  // namespace

KernelNetworkState::KernelNetworkState() = default;

KernelNetworkState::~KernelNetworkState() {
    std::lock_guard lock(mutex_);
    // A watcher that returned early is still joinable, so it is joined too.
    if (!watcher_.joinable()) return;
    // The eventfd is never read, so once written it stays readable and ends the watcher even if
    // its poll starts later. The close must follow the join, as the thread polls this descriptor
    // until it returns.
    const uint64_t one = 1;
    (void)!::write(stopEvent_, &one, sizeof one);
    watcher_.join();
    ::close(stopEvent_);
}

NetworkStatus KernelNetworkState::statusOf(const std::vector<DefaultRoute>& routes) {
    const DefaultRoute* best = nullptr;
    for (const auto& route : routes) {
        // With eth0 down at metric 100, wlan0 up at 600 and wwan0 up at 700, eth0 is skipped and
        // wlan0 wins: Wi-Fi. On equal metrics the earlier route stays.
        if (route.interfaceUp && (!best || route.metric < best->metric)) best = &route;
    }
    if (!best) return NetworkStatus::NotReachable;
    const std::string& name = best->interfaceName;
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    const bool mobile = name.rfind("wwan", 0) == 0 || name.rfind("ppp", 0) == 0;
    return mobile ? NetworkStatus::ReachableViaWWAN : NetworkStatus::ReachableViaWiFi;
}

std::vector<KernelNetworkState::DefaultRoute> KernelNetworkState::defaultRoutes() {
    const Descriptor socket = routeSocket(0);
    if (!socket) return {};
    std::map<int, Link> links;
    // Links come first, because routes name their interface by index only. Both dumps share the
    // socket, so the second may start only once the first has been read to its end.
    const bool linksRead = dump(socket.get(), RTM_GETLINK, [&](const nlmsghdr& header) {
        if (header.nlmsg_type != RTM_NEWLINK) return;
        const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(&header));
        Link link;
        link.up = (info->ifi_flags & IFF_UP) && (info->ifi_flags & IFF_RUNNING) &&
                  !(info->ifi_flags & IFF_LOOPBACK);
        forEachAttribute(header, sizeof(ifinfomsg), [&](const rtattr& attribute) {
            // The name is cut at its terminator, and at the payload's end if there is none.
            if (attribute.rta_type == IFLA_IFNAME)
                link.name.assign(
                    static_cast<const char*>(RTA_DATA(&attribute)),
                    strnlen(static_cast<const char*>(RTA_DATA(&attribute)), RTA_PAYLOAD(&attribute)));
        });
        links[info->ifi_index] = std::move(link);
    });
    if (!linksRead) return {};

    std::vector<DefaultRoute> routes;
    dump(socket.get(), RTM_GETROUTE, [&](const nlmsghdr& header) {
        if (header.nlmsg_type != RTM_NEWROUTE) return;
        const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(&header));
        // A destination prefix of length 0 is a default route. Other types, such as unreachable
        // routes, lead nowhere and do not count.
        if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) return;
        // rtm_table has only 8 bits; RTA_TABLE, when present, carries the full number. The table
        // is therefore checked after the attributes are read. A route without RTA_PRIORITY keeps
        // metric 0 and ranks first.
        uint32_t table = route->rtm_table;
        uint32_t metric = 0;
        std::vector<int> interfaces;
        forEachAttribute(header, sizeof(rtmsg), [&](const rtattr& attribute) {
            switch (attribute.rta_type) {
                case RTA_TABLE:
                    table = u32(attribute);
                    break;
                case RTA_PRIORITY:
                    metric = u32(attribute);
                    break;
                case RTA_OIF:
                    interfaces.push_back(static_cast<int>(u32(attribute)));
                    break;
                // A multipath route lists its interfaces as next hops in this attribute. Two hops
                // through eth0 and wlan0 at metric 100 become two entries of metric 100.
                case RTA_MULTIPATH: {
                    auto length = static_cast<int>(RTA_PAYLOAD(&attribute));
                    for (auto* hop = static_cast<const rtnexthop*>(RTA_DATA(&attribute));
                         RTNH_OK(hop, length); length -= NLMSG_ALIGN(hop->rtnh_len), hop = RTNH_NEXT(hop)) {
                        interfaces.push_back(hop->rtnh_ifindex);
                    }
                    break;
                }
                default:
                    break;
            }
        });
        if (table != RT_TABLE_MAIN) return;
        for (const int index : interfaces) {
            const auto link = links.find(index);
            // An interface that appeared after the link dump is unknown here, so its route is left
            // out.
            if (link == links.end()) continue;
            routes.push_back({link->second.name, link->second.up, metric});
        }
    });
    return routes;
}

NetworkStatus KernelNetworkState::status() const {
    return statusOf(defaultRoutes());
}

NetworkState::Observation KernelNetworkState::observe(std::function<void()> changed) {
    auto observation =
        observers_.addObserver(kChanged, [changed = std::move(changed)](const Notification&) { changed(); });
    std::lock_guard lock(mutex_);
    // One watcher serves every observer; later calls only register.
    if (watcher_.joinable()) return observation;
    stopEvent_ = ::eventfd(0, EFD_CLOEXEC);
    if (stopEvent_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    // Set before the thread starts, as watch() compares with it: from the initial NotReachable,
    // the first message on a connected machine would pass for a change.
    last_.store(status());
    try {
        watcher_ = std::thread([this] { watch(); });
    } catch (...) {
        ::close(stopEvent_);
        throw;
    }
    return observation;
}

void KernelNetworkState::watch() noexcept {
    const Descriptor socket = routeSocket(RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR |
                                          RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE);
    if (!socket) {
        platform::log("Reachability: cannot watch the network (%s)", std::strerror(errno));
        return;
    }
    alignas(nlmsghdr) char buffer[kReceiveBuffer];
    for (;;) {
        pollfd waits[] = {{socket.get(), POLLIN, 0}, {stopEvent_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            platform::log("Reachability: stopped watching the network (%s)", std::strerror(errno));
            return;
        }
        // Checked before the socket, so a stop request is not delayed by waiting messages.
        if (waits[1].revents) return;
        // Every message that is there now (an overrun, ENOBUFS, only means
        // that a fresh look is due, as every message does).
        for (;;) {
            const ssize_t received = ::recv(socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (received <= 0 && !(received < 0 && (errno == ENOBUFS || errno == EINTR))) break;
        }
        // Asked after the socket is drained, so a burst of five messages costs one look at the
        // kernel, not five.
        const NetworkStatus now = status();
        if (last_.exchange(now) != now) {
            // watch() is noexcept, so an exception that left an observer uncaught would end the
            // process.
            try {
                observers_.post(kChanged);
            } catch (const std::exception& e) {
                platform::log("Reachability: %s", e.what());
            }
        }
    }
}

}  // namespace platform
