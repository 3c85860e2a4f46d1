#pragma once
// Owners of sd-bus objects (libsystemd's D-Bus client): each drops its reference in its destructor;
// a connection is flushed and closed first. Move-only, like std::unique_ptr, which they are. An sd-bus
// connection and what belongs to it are used by one thread at a time (BusThread.h).

#include <systemd/sd-bus.h>

#include <memory>

namespace platform::sdbus {

struct BusCloser {
    void operator()(sd_bus* bus) const noexcept { sd_bus_flush_close_unref(bus); }
};
struct MessageReleaser {
    void operator()(sd_bus_message* message) const noexcept { sd_bus_message_unref(message); }
};

using BusPtr = std::unique_ptr<sd_bus, BusCloser>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageReleaser>;

}  // namespace platform::sdbus
