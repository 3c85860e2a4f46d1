/*
 * Publishes a media player on the session bus under the MPRIS interfaces, so that desktop controls
 * can show its state and send it commands. connect() opens the bus thread, has it register both
 * object tables and take a name, and waits for the outcome. Afterwards publish() posts each new
 * state to that thread, which stores it, signals the differences and answers property reads from
 * it. Commands travel the other way, from a bus method through a check against the stored state to
 * the callback on the main queue.
 */
#include "platform/linux/mpris/MprisService.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <vector>

#include "platform/Log.h"
#include "platform/linux/sdbus/BusThread.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"

namespace platform {
namespace {

constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// There is no default case, so a compiler can warn about a new status without a name. Stopped and
// values outside the enumeration share the last return.
const char* statusName(MprisService::State::Status status) {
    switch (status) {
        case MprisService::State::Status::Playing:
            return "Playing";
        case MprisService::State::Status::Paused:
            return "Paused";
        case MprisService::State::Status::Stopped:
            break;
    }
    return "Stopped";
}

}  // namespace

// What the bus thread answers from; only that thread touches it, apart from `commanded`, which is
// set before the thread sees it and only read.
struct MprisService::Published {
    // Called from the main queue, though the method calls that lead to it arrive on the bus
    // thread; it may be empty, and then commands are dropped.
    Commanded commanded;
    // Starts as a default State, so the first publish() signals only what differs from that.
    State state;

    // The tables give each entry the offset 0, so the user data reaching a callback is the very
    // pointer registered in connect().
    static Published& of(void* userdata) { return *static_cast<Published*>(userdata); }

    // Hands a command to the main queue while the service is alive.
    void command(Command which, const std::weak_ptr<Published>& self) {
        // The block holds a weak reference, because it may run after the service is gone; it then
        // does nothing. While the callback runs, the locked pointer keeps this object alive.
        Queue::main().async([self, which] {
            if (auto published = self.lock(); published && published->commanded) published->commanded(which);
        });
    }

    // sd-bus hands callbacks a raw pointer, and this is how they get from it to something that can
    // expire. It is weak because an owning pointer to itself would keep the object alive for good.
    std::weak_ptr<Published> weakSelf;

    // ---- org.mpris.MediaPlayer2 ----

    static int constantTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                            sd_bus_error*) {
        // The type "b" is read from the varargs as an int, hence 1 and not a one-byte value.
        return sd_bus_message_append(reply, "b", 1);
    }
    static int constantFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                             sd_bus_error*) {
        return sd_bus_message_append(reply, "b", 0);
    }
    static int identity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                        sd_bus_error*) {
        return sd_bus_message_append(reply, "s", kIdentity);
    }
    static int noNames(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                       sd_bus_error*) {
        // For "as" the argument after the type is the number of strings, so 0 makes an empty
        // array.
        return sd_bus_message_append(reply, "as", 0);
    }
    static int raise(sd_bus_message* call, void*, sd_bus_error*) {
        // CanRaise is false, but a caller that tries still gets a plain empty reply instead of an
        // error.
        return sd_bus_reply_method_return(call, "");
    }
    // Unlike the player's commands this one depends on no state, in line with the constant true of
    // CanQuit. The reply is sent without waiting for the main queue to act.
    static int quit(sd_bus_message* call, void* userdata, sd_bus_error*) {
        auto& published = of(userdata);
        published.command(Command::Quit, published.weakSelf);
        return sd_bus_reply_method_return(call, "");
    }

    // ---- org.mpris.MediaPlayer2.Player ----

    static int playbackStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                              void* userdata, sd_bus_error*) {
        return sd_bus_message_append(reply, "s", statusName(of(userdata).state.status));
    }
    static int metadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                        sd_bus_error*) {
        // Builds the "a{sv}" map entry by entry; once an append fails, the later ones are skipped
        // and the negative result goes back to sd-bus.
        const auto& state = of(userdata).state;
        int result = sd_bus_message_open_container(reply, 'a', "{sv}");
        // The track's identifier is sent even when there is no track. It has to be a valid object
        // path, as an "o" value that is not one makes the append fail.
        if (result >= 0)
            result = sd_bus_message_append(reply, "{sv}", "mpris:trackid", "o", state.trackId.c_str());
        // Title and album go with a real track and are sent even when empty, while artist and art
        // depend only on their own text. With kNoTrack and an artist set, the map holds the
        // identifier and the artist.
        if (state.trackId != kNoTrack) {
            if (result >= 0)
                result = sd_bus_message_append(reply, "{sv}", "xesam:title", "s", state.title.c_str());
            if (result >= 0)
                result = sd_bus_message_append(reply, "{sv}", "xesam:album", "s", state.album.c_str());
        }
        // The artist is a list of strings by type, so the single name is sent as an array of one.
        if (result >= 0 && !state.artist.empty())
            result = sd_bus_message_append(reply, "{sv}", "xesam:artist", "as", 1, state.artist.c_str());
        if (result >= 0 && !state.artUrl.empty())
            result = sd_bus_message_append(reply, "{sv}", "mpris:artUrl", "s", state.artUrl.c_str());
        if (result >= 0) result = sd_bus_message_close_container(reply);
        return result;
    }
    static int one(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                   sd_bus_error*) {
        // Rate and both its limits share this getter, so the range offered is exactly 1.0. The
        // literal has to be a double, since an int in the varargs would be misread.
        return sd_bus_message_append(reply, "d", 1.0);
    }
    static int position(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                        sd_bus_error*) {
        // "x" takes 64 bits from the varargs, so the zero is given that width explicitly.
        return sd_bus_message_append(reply, "x", std::int64_t{0});
    }
    static int flag(sd_bus_message* reply, bool value) {
        return sd_bus_message_append(reply, "b", value ? 1 : 0);
    }
    static int canPlay(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                       sd_bus_error*) {
        return flag(reply, of(userdata).state.canPlay);
    }
    static int canPause(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                        sd_bus_error*) {
        return flag(reply, of(userdata).state.canPause);
    }
    static int canGoNext(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                         void* userdata, sd_bus_error*) {
        return flag(reply, of(userdata).state.canGoNext);
    }

    // One instance is made per command, so `which` is fixed at compile time and the table can
    // point straight at it.
    template <Command which>
    static int method(sd_bus_message* call, void* userdata, sd_bus_error*) {
        auto& published = of(userdata);
        const auto& state = published.state;
        // PlayPause and Stop share the last case and need either ability. With canPlay false and
        // canPause true, Play is dropped while Pause, PlayPause and Stop go through.
        const bool allowed = which == Command::Next    ? state.canGoNext
                             : which == Command::Play  ? state.canPlay
                             : which == Command::Pause ? state.canPause
                                                       : state.canPlay || state.canPause;
        if (allowed) published.command(which, published.weakSelf);
        // A command that is not allowed gets the same empty reply as one that is, so the caller
        // sees no error and learns the outcome from the property changes.
        return sd_bus_reply_method_return(call, "");
    }
    // Answers calls the player has no action for, so that callers do not get an unknown-method
    // error.
    static int ignored(sd_bus_message* call, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(call, "");
    }

    // Takes `next` and tells the bus what changed.
    void update(sd_bus* connection, State next) {
        // Names of the properties to signal. Each must stand in playerTable() with kChanges,
        // because sd-bus refuses to signal a change of a constant property.
        std::vector<const char*> changed;
        if (next.status != state.status) changed.push_back("PlaybackStatus");
        // These five fields make up one property, so a new title and a new artist together add
        // "Metadata" once.
        if (next.trackId != state.trackId || next.title != state.title || next.album != state.album ||
            next.artist != state.artist || next.artUrl != state.artUrl)
            changed.push_back("Metadata");
        if (next.canPlay != state.canPlay) changed.push_back("CanPlay");
        if (next.canPause != state.canPause) changed.push_back("CanPause");
        if (next.canGoNext != state.canGoNext) changed.push_back("CanGoNext");
        // The state is replaced after the comparisons, which need the old one, and before the
        // signal, because sd-bus calls the getters above to fill in the new values.
        state = std::move(next);
        if (changed.empty()) return;
        // sd-bus finds the end of the list by a null pointer.
        changed.push_back(nullptr);
        if (int error = sd_bus_emit_properties_changed_strv(connection, kObjectPath, kPlayerInterface,
                                                            const_cast<char**>(changed.data()));
            error < 0) {
            // The new state stays in place even when the signal fails, so a client that reads the
            // properties still gets it.
            log("MprisService: the change of the player's state was not signalled: %s",
                std::strerror(-error));
        }
    }

    // The signal carries the new value itself, so listeners need not read the property again.
    static constexpr auto kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;
    // Promises that the value stays the same while the object is on the bus, so clients may cache
    // it. A property that starts to vary needs kChanges and a comparison in update().
    static constexpr auto kConstant = SD_BUS_VTABLE_PROPERTY_CONST;

    static const sd_bus_vtable* rootTable() {
        // Static because sd-bus keeps the pointer to the table instead of copying it, so it has to
        // outlive the registration.
        static const sd_bus_vtable table[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Raise", "", "", &Published::raise, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("Quit", "", "", &Published::quit, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_PROPERTY("CanQuit", "b", &Published::constantTrue, 0, kConstant),
            SD_BUS_PROPERTY("CanRaise", "b", &Published::constantFalse, 0, kConstant),
            SD_BUS_PROPERTY("HasTrackList", "b", &Published::constantFalse, 0, kConstant),
            SD_BUS_PROPERTY("Identity", "s", &Published::identity, 0, kConstant),
            SD_BUS_PROPERTY("SupportedUriSchemes", "as", &Published::noNames, 0, kConstant),
            SD_BUS_PROPERTY("SupportedMimeTypes", "as", &Published::noNames, 0, kConstant),
            SD_BUS_VTABLE_END,
        };
        return table;
    }

    static const sd_bus_vtable* playerTable() {
        // Registered on the same object path as rootTable() but under the player interface. A new
        // command needs an entry here and, unless being able to play or pause is the right
        // condition, a case of its own in method().
        static const sd_bus_vtable table[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Play", "", "", &Published::method<Command::Play>, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("Pause", "", "", &Published::method<Command::Pause>, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("PlayPause", "", "", &Published::method<Command::PlayPause>,
                          SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("Next", "", "", &Published::method<Command::Next>, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("Stop", "", "", &Published::method<Command::Stop>, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("Previous", "", "", &Published::ignored, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("Seek", "x", "", &Published::ignored, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("SetPosition", "ox", "", &Published::ignored, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("OpenUri", "s", "", &Published::ignored, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_SIGNAL("Seeked", "x", 0),
            SD_BUS_PROPERTY("PlaybackStatus", "s", &Published::playbackStatus, 0, kChanges),
            SD_BUS_PROPERTY("Metadata", "a{sv}", &Published::metadata, 0, kChanges),
            SD_BUS_PROPERTY("Rate", "d", &Published::one, 0, kConstant),
            SD_BUS_PROPERTY("MinimumRate", "d", &Published::one, 0, kConstant),
            SD_BUS_PROPERTY("MaximumRate", "d", &Published::one, 0, kConstant),
            // A live stream has no position to show.
            SD_BUS_PROPERTY("Position", "x", &Published::position, 0,
                            SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
            SD_BUS_PROPERTY("CanGoNext", "b", &Published::canGoNext, 0, kChanges),
            SD_BUS_PROPERTY("CanGoPrevious", "b", &Published::constantFalse, 0, kConstant),
            SD_BUS_PROPERTY("CanPlay", "b", &Published::canPlay, 0, kChanges),
            SD_BUS_PROPERTY("CanPause", "b", &Published::canPause, 0, kChanges),
            SD_BUS_PROPERTY("CanSeek", "b", &Published::constantFalse, 0, kConstant),
            SD_BUS_PROPERTY("CanControl", "b", &Published::constantTrue, 0, kConstant),
            SD_BUS_VTABLE_END,
        };
        return table;
    }
};

std::unique_ptr<MprisService> MprisService::connect(Commanded commanded, std::string* why) {
    // On failure `why` has been handed to the opener, so nothing is added here.
    auto bus = sdbus::BusThread::openSessionBus("orbelin-mpris", why);
    if (!bus) return nullptr;
    std::unique_ptr<MprisService> service(new MprisService);
    service->published_ = std::make_shared<Published>();
    service->published_->commanded = std::move(commanded);
    // Set before the object is registered below, since a command may arrive as soon as it is.
    service->published_->weakSelf = service->published_;
    // Shared with the posted block, so that an answer given after the wait below has timed out
    // still has a promise to go to.
    auto registered = std::make_shared<std::promise<std::string>>();
    auto answer = registered->get_future();
    // The service owns the thread from here, so that the thread stops before what it calls into goes.
    service->bus_ = std::move(bus);
    service->bus_->post([published = service->published_.get(), registered](sd_bus* connection) {
        // Both interfaces are in place before the name is requested, so a client that sees the
        // name appear finds a complete object.
        int result = sd_bus_add_object_vtable(connection, nullptr, kObjectPath, kRootInterface,
                                              Published::rootTable(), published);
        if (result >= 0)
            result = sd_bus_add_object_vtable(connection, nullptr, kObjectPath, kPlayerInterface,
                                              Published::playerTable(), published);
        std::string name = kBusName;
        if (result >= 0) {
            // With no flags the request does not queue behind an owner: a taken name gives -EEXIST
            // at once.
            result = sd_bus_request_name(connection, name.c_str(), 0);
            // Another instance plays under the plain name.
            if (result == -EEXIST) {
                // Process 4321 adds ".instance4321". The word in front is needed because a part of
                // a bus name may not begin with a digit.
                name += ".instance" + std::to_string(::getpid());
                result = sd_bus_request_name(connection, name.c_str(), 0);
            }
        }
        // One string carries both outcomes: a bus name cannot begin with "!", so that mark can
        // only mean an error text follows.
        registered->set_value(result < 0 ? "!" + std::string(std::strerror(-result)) : name);
    });
    // Blocks the calling thread until the bus thread has answered. On a timeout the service is
    // destroyed on return, and its bus thread with it.
    if (answer.wait_for(RunLoop::scaledTimeout(std::chrono::seconds(10))) != std::future_status::ready) {
        if (why) *why = "the session bus did not answer in time";
        return nullptr;
    }
    auto name = answer.get();
    if (name.starts_with("!")) {
        // substr(1) takes the mark off again, leaving the errno text.
        if (why) *why = "the player's name cannot be taken: " + name.substr(1);
        return nullptr;
    }
    // The name actually taken, which may be the one with the process number.
    service->busName_ = std::move(name);
    return service;
}

// Defined here, where Published and BusThread are complete types, as destroying the members
// requires.
MprisService::~MprisService() = default;

void MprisService::publish(State state) {
    // The raw pointer is enough because the bus thread stops before `published_` goes. The block
    // is mutable so that the state can be moved on; comparing with the previous state happens on
    // the bus thread, which keeps `state` free of locks.
    bus_->post([published = published_.get(), state = std::move(state)](sd_bus* connection) mutable {
        published->update(connection, std::move(state));
    });
}

}  // namespace platform
