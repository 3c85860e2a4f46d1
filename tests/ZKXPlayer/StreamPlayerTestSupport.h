#pragma once
// Helpers for the tests of the stream player: a recorder of its events, and
// addresses written in tests.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/text/URL.h"

namespace zkxtest {

// The address a test writes; the text must form one.
inline platform::URL address(const std::string& text) {
    return platform::URL::URLWithString(text).value();
}

struct StreamEvent {
    int code = 0;
    float value = 0;
    int error = 0;
    std::string text;
    bool hasText = false;
    std::chrono::steady_clock::time_point at;
};

inline std::ostream& operator<<(std::ostream& out, const StreamEvent& e) {
    out << "{" << e.code << ", " << e.value << ", " << e.error;
    if (e.hasText) out << ", \"" << e.text << "\"";
    return out << "}";
}

// Records the events a stream player reports; its callback is thread-safe.
class StreamEventLog {
public:
    using Events = std::vector<StreamEvent>;

    static void callback(void* userData, int event, float value, int error, const char* text) {
        auto* self = static_cast<StreamEventLog*>(userData);
        {
            std::lock_guard lock(self->mutex_);
            self->events_.push_back(
                {event, value, error, text ? text : "", text != nullptr, std::chrono::steady_clock::now()});
        }
        self->changed_.notify_all();
        if (self->onEvent_) self->onEvent_(event);
    }

    // Runs `action` inside the callback, after the event is recorded. Set it
    // before the player can report anything.
    void setOnEvent(std::function<void(int)> action) { onEvent_ = std::move(action); }

    Events events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // Waits until `done` holds for the events so far; false after `timeout`.
    bool waitFor(const std::function<bool(const Events&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, platform::RunLoop::scaledTimeout(timeout),
                                 [&] { return done(events_); });
    }

    bool waitForCode(int code, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return waitFor([code](const Events& events) { return contains(events, code); }, timeout);
    }

    static bool contains(const Events& events, int code) {
        return std::any_of(events.begin(), events.end(),
                           [code](const StreamEvent& e) { return e.code == code; });
    }

    // The events with `code`, in order.
    static Events only(const Events& events, int code) {
        Events out;
        std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                     [code](const StreamEvent& e) { return e.code == code; });
        return out;
    }

    // The index of the first event with `code`, or events.size().
    static size_t indexOf(const Events& events, int code) {
        return std::find_if(events.begin(), events.end(),
                            [code](const StreamEvent& e) { return e.code == code; }) -
               events.begin();
    }

    // The progress of the last buffering event before events[end]; -1 when
    // there is none. (Events of other threads may come in between.)
    static float lastBufferingBefore(const Events& events, size_t end) {
        for (size_t i = std::min(end, events.size()); i-- > 0;)
            if (events[i].code == ZKXStreamPlayer::kEventBuffering) return events[i].value;
        return -1;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Events events_;
    std::function<void(int)> onEvent_;
};

// A stream player that opens `url` and plays it, its events going to `log`.
inline std::unique_ptr<ZKXStreamPlayer> startPlaying(const std::string& url, StreamEventLog& log) {
    auto player = std::make_unique<ZKXStreamPlayer>();
    player->open(url);
    player->selectAudioStream();
    player->setEventCallback(&StreamEventLog::callback, &log);
    player->play();
    return player;
}

}  // namespace zkxtest
