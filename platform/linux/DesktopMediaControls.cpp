/*
 * Joins the application's now-playing state to the desktop's player interface in both directions.
 * Outwards, a notification from either centre reaches changed(), which queues one publish() on the
 * main queue; that reads both centres afresh and hands the service the state built by stateFor().
 * Inwards, the service calls perform(), which delivers the event chosen by eventFor() or ends the
 * application. install() sets the service before anything can publish, because publish() uses it
 * unchecked.
 */
#include "platform/linux/DesktopMediaControls.h"

#include <filesystem>
#include <mutex>

#include "platform/Log.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/services/ImageLoader.h"
#include "platform/text/URL.h"

namespace platform {
namespace {

constexpr const char* kTrackPrefix = "/org/orbelin/track/";

// An object path element made of the identifier's letters, digits and underscores.
std::string trackId(const std::optional<std::string>& identifier) {
    std::string element;
    for (char c : identifier.value_or(""))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            element += c;
    // An object path may not end in an empty element, so an identifier with no usable character
    // becomes "current"; "a-b:1" becomes "ab1".
    return kTrackPrefix + (element.empty() ? std::string("current") : element);
}

// The file:// address of artwork kept on disk; empty for none.
std::string artUrl(const ui::Image& artwork) {
    std::optional<std::filesystem::path> file;
    // Images from other sources have no file on disk, so they leave the path unset and the address
    // empty.
    if (artwork.source() == ui::Image::Source::Loaded)
        file = ImageLoader::shared()->fileFor(artwork.name());
    else if (artwork.source() == ui::Image::Source::File)
        file = artwork.name();
    // With an error code the file test answers false for a missing or unreadable path instead of
    // throwing.
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return {};
    return URL::fileURLWithPath(file->string(), false).absoluteString();
}

}  // namespace

std::shared_ptr<DesktopMediaControls> DesktopMediaControls::install() {
    std::string why;
    auto service = MprisService::connect(&DesktopMediaControls::perform, &why);
    if (!service) {
        static std::once_flag said;
        std::call_once(said, [&] {
            log("DesktopMediaControls: no session bus (%s): the desktop's media controls are off",
                why.c_str());
        });
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot reach it. A shared owner is still
    // required, as changed() relies on weak_from_this().
    std::shared_ptr<DesktopMediaControls> controls(new DesktopMediaControls);
    controls->service_ = std::move(service);
    auto& notifications = NotificationCenter::defaultCenter();
    // The observers hold the object weakly, so registering them does not keep it alive.
    const auto onChange = [weak = std::weak_ptr(controls)](const Notification&) {
        if (auto self = weak.lock()) self->changed();
    };
    controls->infoObserver_ =
        notifications.addObserver(NowPlayingInfoCenter::kDidChangeNotification, onChange);
    controls->commandsObserver_ =
        notifications.addObserver(RemoteCommandCenter::kDidChangeNotification, onChange);
    // The first snapshot goes out directly; without it the desktop would show nothing of the
    // present state until the next change.
    controls->publish();
    return controls;
}

DesktopMediaControls::~DesktopMediaControls() = default;

MprisService::State DesktopMediaControls::stateFor(const std::optional<NowPlayingInfo>& info,
                                                   RemoteCommandCenter& commands) {
    MprisService::State state;
    state.canPlay = commands.playCommand().isEnabled();
    state.canPause = commands.pauseCommand().isEnabled();
    state.canGoNext = commands.nextTrackCommand().isEnabled();
    // The command flags are already filled in and stay valid here, while the track fields and the
    // status keep their defaults.
    if (!info || (!info->title && !info->persistentIdentifier)) return state;
    // A missing rate counts as 0: rate 1 gives Playing, while rate 0 or no rate gives Paused.
    state.status = info->playbackRate.value_or(0) > 0 ? MprisService::State::Status::Playing
                                                      : MprisService::State::Status::Paused;
    state.trackId = trackId(info->persistentIdentifier);
    state.title = info->title.value_or("");
    state.album = info->albumTitle.value_or("");
    state.artist = info->artist.value_or("");
    state.artUrl = artUrl(info->artwork);
    return state;
}

std::optional<ui::RemoteControlEvent> DesktopMediaControls::eventFor(MprisService::Command command) {
    using Event = ui::RemoteControlEvent;
    switch (command) {
        case MprisService::Command::Play:
            return Event{.type = Event::RemoteControl, .subtype = Event::Play};
        case MprisService::Command::Pause:
        case MprisService::Command::Stop:
            return Event{.type = Event::RemoteControl, .subtype = Event::Pause};
        case MprisService::Command::PlayPause:
            return Event{.type = Event::RemoteControl, .subtype = Event::TogglePlayPause};
        case MprisService::Command::Next:
            return Event{.type = Event::RemoteControl, .subtype = Event::NextTrack};
        // Quit has no event, and perform() takes the empty answer as the order to end the
        // application.
        case MprisService::Command::Quit:
            break;
    }
    return std::nullopt;
}

void DesktopMediaControls::perform(MprisService::Command command) {
    const auto application = ui::Application::shared();
    if (const auto event = eventFor(command)) {
        // Without an application object the event is dropped, and the run loop goes on.
        if (application) application->deliverRemoteControl(*event);
        return;
    }
    if (application) application->terminate();
    RunLoop::stop();
}

// A burst of changes (the commands' flags, then the information) goes to the bus once.
void DesktopMediaControls::changed() {
    // One queued publish is enough for any number of changes before it runs, since it reads the
    // state only then.
    if (publishing_) return;
    publishing_ = true;
    Queue::main().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->publish();
    });
}

void DesktopMediaControls::publish() {
    // Cleared before the state is read, so that a change arriving from here on queues another
    // publish.
    publishing_ = false;
    service_->publish(stateFor(NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo(),
                               *RemoteCommandCenter::sharedCommandCenter()));
}

}  // namespace platform
