#pragma once
// The commands the desktop's media controls offer, in place of the platform's remote command centre:
// play, pause, toggle, next track, and the feedback commands like and dislike. Each command is
// enabled or not and has targets, the handlers that run when it is chosen; the feedback commands also
// have titles. The application sets them up; the desktop's adapter (platform/linux/MediaPlayerRemote.h)
// shows whether they are enabled, and tests choose them.
//
// Every change of a command's enabled flag posts kDidChangeNotification on the default notification
// centre (no object).
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/SharedInstance.h"

namespace platform {

class RemoteCommand {
public:
    // What a handler reports back.
    enum class Status {
        Success = 0,
        NoSuchContent = 100,
        NoActionableNowPlayingItem = 110,
        CommandFailed = 200
    };
    using Handler = std::function<Status()>;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // A target under `name`: adding the same name again replaces its handler, so a command never runs
    // one handler twice.
    void addTarget(const std::string& name, Handler handler) { targets_[name] = std::move(handler); }
    void removeTarget(const std::string& name) { targets_.erase(name); }
    bool hasTarget(const std::string& name) const { return targets_.count(name) != 0; }
    std::size_t targetCount() const { return targets_.size(); }

    // Runs every target, in the order of their names, when the command is enabled; the first status
    // that is not Success, else Success. A disabled command or one without targets reports
    // CommandFailed.
    Status choose();

    // The titles of a feedback command.
    const std::string& localizedTitle() const { return title_; }
    void setLocalizedTitle(std::string title) { title_ = std::move(title); }
    const std::string& localizedShortTitle() const { return shortTitle_; }
    void setLocalizedShortTitle(std::string title) { shortTitle_ = std::move(title); }

private:
    bool enabled_ = true;
    std::map<std::string, Handler> targets_;
    std::string title_;
    std::string shortTitle_;
};

class RemoteCommandCenter {
public:
    static constexpr const char* kDidChangeNotification = "RemoteCommandCenterDidChangeNotification";

    static std::shared_ptr<RemoteCommandCenter> sharedCommandCenter();
    using ScopedSharedCommandCenterForTesting = SharedInstance<RemoteCommandCenter>::ScopedReplacement;

    RemoteCommand& playCommand() { return play_; }
    RemoteCommand& pauseCommand() { return pause_; }
    RemoteCommand& togglePlayPauseCommand() { return toggle_; }
    RemoteCommand& nextTrackCommand() { return next_; }
    RemoteCommand& likeCommand() { return like_; }
    RemoteCommand& dislikeCommand() { return dislike_; }

private:
    RemoteCommand play_;
    RemoteCommand pause_;
    RemoteCommand toggle_;
    RemoteCommand next_;
    RemoteCommand like_;
    RemoteCommand dislike_;
};

}  // namespace platform
