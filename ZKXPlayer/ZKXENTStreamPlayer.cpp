#include "ZKXPlayer/ZKXENTStreamPlayer.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "ZKXPlayer/IcyMetadata.h"
#include "ZKXPlayer/ZKXAudioStreamRecorder.h"
#include "ZKXPlayer/ffmpeg/FFmpegError.h"
#include "platform/Log.h"
#include "platform/Queue.h"
#include "platform/Utf8.h"
#include "platform/Utils.h"

namespace {

// 0: the core's own time-out.
std::atomic<int> openTimeoutSecondsForTesting{0};

void fill(ZKXENTStreamPlayer::ErrorOut out, std::optional<platform::Error> error) {
    if (out) *out = std::move(error);
}

// Calls a copy of `block` when it is set: a block may destroy the wrapper's
// blocks (stop) while it runs.
template <class Block, class... Args>
void callBlock(const Block& block, Args&&... args) {
    if (!block) return;
    Block copy = block;
    copy(std::forward<Args>(args)...);
}

// Holds a reader's recorder lock for a scope.
class RecorderLock {
public:
    explicit RecorderLock(ZKXAudioStreamReader& reader) : reader_(reader) { reader_.lockRecorder(); }
    ~RecorderLock() { reader_.unlockRecorder(); }
    RecorderLock(const RecorderLock&) = delete;
    RecorderLock& operator=(const RecorderLock&) = delete;

private:
    ZKXAudioStreamReader& reader_;
};

}  // namespace

// What the core calls back: the wrapper, as long as destroy has not disarmed
// it. One per core, so that a restarted core never reaches through the
// disarmed target of the one before.
struct ZKXENTStreamPlayer::EventTarget {
    std::mutex lock;
    std::weak_ptr<ZKXENTStreamPlayer> player;
    bool armed = true;

    std::shared_ptr<ZKXENTStreamPlayer> lockPlayer() {
        std::lock_guard guard(lock);
        return armed ? player.lock() : nullptr;
    }
    void disarm() {
        std::lock_guard guard(lock);
        armed = false;
    }
};

namespace {

// The target whose events this thread is delivering, so that a destroy from
// inside a block does not destroy the core that is calling it.
thread_local const void* tlsDeliveringTarget = nullptr;

}  // namespace

// MARK: - Class operations

std::shared_ptr<ZKXENTStreamPlayer> ZKXENTStreamPlayer::streamPlayerWithURL(const platform::URL& url,
                                                                            ErrorOut error) {
    std::optional<platform::Error> openError;
    auto core = CppStreamPlayerWithURL(url, &openError);
    if (!core) {
        fill(error, std::move(openError));
        return nullptr;
    }
    return initWithStreamPlayer(std::move(core), url, std::move(openError));
}

std::unique_ptr<ZKXStreamPlayer> ZKXENTStreamPlayer::CppStreamPlayerWithURL(const platform::URL& url,
                                                                            ErrorOut error) {
    const std::string address = url.isFileURL() ? url.path() : url.absoluteString();
    auto core = std::make_unique<ZKXStreamPlayer>(false);
    if (const int seconds = openTimeoutSecondsForTesting.load(); seconds > 0)
        core->setTimeoutForTesting(std::chrono::seconds(seconds));
    try {
        core->open(address);
        core->selectAudioStream();
    } catch (const ZKX::Exception& exception) {
        fill(error, errorFromZKXException(exception));
        return nullptr;
    }
    return core;
}

std::shared_ptr<ZKXENTStreamPlayer> ZKXENTStreamPlayer::initWithStreamPlayer(
    std::unique_ptr<ZKXStreamPlayer> streamPlayer, platform::URL streamURL,
    std::optional<platform::Error> error) {
    if (!streamPlayer) return nullptr;
    return std::make_shared<ZKXENTStreamPlayer>(Passkey{}, std::move(streamPlayer), std::move(streamURL),
                                                std::move(error));
}

platform::Error ZKXENTStreamPlayer::errorFromZKXException(const ZKX::Exception& exception) {
    const std::string message = exception.message();
    return Utils::errorWithDomain(exception.domainName(), exception.code(),
                                  platform::isValidUtf8(message) ? message : "");
}

std::optional<platform::Error> ZKXENTStreamPlayer::errorFromFFmpeg(int ffmpegError) {
    if (ffmpegError == 0) return std::nullopt;
    return Utils::errorWithDomain(kPlaybackErrorDomain, ffmpegError,
                                  ZKX::FFmpeg::FFmpegError::text(ffmpegError));
}

platform::URL ZKXENTStreamPlayer::urlFromSTDString(const std::string& path, bool isDirectory) {
    return platform::URL::fileURLWithPath(path, isDirectory);
}

bool ZKXENTStreamPlayer::createDirectory(const platform::URL& url, ErrorOut error) {
    const std::filesystem::path path = url.path();
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) return true;
    // create_directories answers no error, and false, when a file is in the way.
    if (!std::filesystem::create_directories(path, code) && !code)
        code = std::make_error_code(std::errc::file_exists);
    if (!code) return true;
    fill(error, Utils::errorWithDomain(
                    "NSPOSIXErrorDomain", code.value(),
                    "The directory \"" + path.string() + "\" could not be created: " + code.message()));
    return false;
}

ZKXENTStreamPlayer::ScopedOpenTimeoutForTesting::ScopedOpenTimeoutForTesting(std::chrono::seconds timeout)
    : saved_(openTimeoutSecondsForTesting.exchange(static_cast<int>(timeout.count()))) {}

ZKXENTStreamPlayer::ScopedOpenTimeoutForTesting::~ScopedOpenTimeoutForTesting() {
    openTimeoutSecondsForTesting.store(static_cast<int>(saved_.count()));
}

// MARK: - Life

ZKXENTStreamPlayer::ZKXENTStreamPlayer(Passkey, std::unique_ptr<ZKXStreamPlayer> streamPlayer,
                                       platform::URL streamURL, std::optional<platform::Error> error)
    : core_(std::move(streamPlayer)), url_(std::move(streamURL)), error_(std::move(error)) {}

ZKXENTStreamPlayer::~ZKXENTStreamPlayer() {
    destroy();
}

platform::URL ZKXENTStreamPlayer::URL() const {
    std::lock_guard guard(lock_);
    return url_;
}

std::optional<platform::Error> ZKXENTStreamPlayer::m_error() const {
    std::lock_guard guard(lock_);
    return error_;
}

ZKXENTStreamPlayer::Core ZKXENTStreamPlayer::currentCore() const {
    std::lock_guard guard(lock_);
    return core_;
}

// MARK: - Playing

void ZKXENTStreamPlayer::play() {
    // The target outlives this copy of the core: should a destroy meanwhile
    // leave the last reference to the core here, the core goes first.
    std::shared_ptr<EventTarget> target;
    Core core;
    {
        std::lock_guard guard(lock_);
        if (!core_) return;
        core = core_;
        if (!target_) {
            target_ = std::make_shared<EventTarget>();
            target_->player = weak_from_this();
        }
        target = target_;
    }
    core->setEventCallback(&ZKXENTStreamPlayer::streamPlayerEvent, target.get());
    core->play();
}

void ZKXENTStreamPlayer::stop() {
    destroy();
}

void ZKXENTStreamPlayer::seekTo(float seconds) {
    if (auto core = currentCore()) core->seekTo(seconds);
}

void ZKXENTStreamPlayer::destroyAndRestart() {
    if (!currentCore()) return;
    destroyCore();
    std::optional<platform::Error> error;
    auto core = CppStreamPlayerWithURL(URL(), &error);
    {
        std::lock_guard guard(lock_);
        error_ = error;
        core_ = std::move(core);
    }
    if (currentCore()) {
        play();
    } else {
        // The owner must learn that nothing plays any more.
        callBlock(blockStateChanged, *this, ZKXStreamPlayer::kEventError, error);
    }
}

void ZKXENTStreamPlayer::destroy() {
    destroyCore();
    blockContext.reset();
    blockIsBuffering = nullptr;
    blockStateChanged = nullptr;
    blockICYMetadata = nullptr;
    blockBuffersSizeChanged = nullptr;
    reportCurrentPosition = nullptr;
    reportDuration = nullptr;
}

void ZKXENTStreamPlayer::destroyCore() {
    Core core;
    std::shared_ptr<EventTarget> target;
    {
        std::lock_guard guard(lock_);
        core = std::move(core_);
        target = std::move(target_);
    }
    if (target) target->disarm();
    if (!core) return;
    {
        // The reader closes a running recording with the core.
        std::lock_guard recording(recordingLock_);
        recorder_ = nullptr;
    }
    // Waits for calls in flight on other threads; from then on the core
    // reports nothing.
    core->clearEventCallback();
    if (target && tlsDeliveringTarget == target.get()) {
        // Inside the core's own callback: stop it here, destroy it elsewhere.
        core->stop();
        platform::Queue::global().async([core = std::move(core)]() mutable { core.reset(); });
        return;
    }
    core.reset();
}

// MARK: - Recording

std::optional<platform::URL> ZKXENTStreamPlayer::startRecording(const platform::URL& directory,
                                                                const std::string& filenamePrefix,
                                                                ErrorOut error) {
    if (!createDirectory(directory, error)) return std::nullopt;
    const Core core = currentCore();
    ZKXAudioStreamReader* reader = core ? core->reader() : nullptr;
    if (!reader) return std::nullopt;
    std::lock_guard recording(recordingLock_);
    ZKXAudioStreamRecorder* recorder = nullptr;
    {
        RecorderLock guard(*reader);
        // A recording whose file could not be written is over: start a new file.
        if (recorder_ && recorder_->failed()) {
            recorder_ = nullptr;
            reader->stopRecording();
        }
        try {
            recorder = reader->startRecording(directory.path(), filenamePrefix);
        } catch (const ZKX::Exception& exception) {
            fill(error, errorFromZKXException(exception));
            recorder_ = nullptr;
            reader->stopRecording();
            return std::nullopt;
        }
        // A destroy meanwhile took the core out: its recording must not be kept.
        if (currentCore() != core) {
            reader->stopRecording();
            return std::nullopt;
        }
    }
    recorder_ = recorder;
    return urlFromSTDString(recorder->filePath(), false);
}

void ZKXENTStreamPlayer::stopRecording() {
    const Core core = currentCore();
    std::lock_guard recording(recordingLock_);
    recorder_ = nullptr;
    if (ZKXAudioStreamReader* reader = core ? core->reader() : nullptr) {
        RecorderLock guard(*reader);
        reader->stopRecording();
    }
}

bool ZKXENTStreamPlayer::isRecording() const {
    std::lock_guard recording(recordingLock_);
    return recorder_ && !recorder_->failed();
}

// MARK: - Events

void ZKXENTStreamPlayer::streamPlayerEvent(void* userData, int event, float value, int ffmpegError,
                                           const char* text) noexcept {
    auto* target = static_cast<EventTarget*>(userData);
    const void* saved = tlsDeliveringTarget;
    tlsDeliveringTarget = target;
    // Keeps the wrapper alive for the call; when this is the last reference,
    // its destruction sees that it runs inside the core's callback.
    try {
        if (auto player = target->lockPlayer()) player->handleEvent(event, value, ffmpegError, text);
    } catch (const std::exception& e) {
        platform::log("ZKXENTStreamPlayer: a block threw (event %d): %s", event, e.what());
    } catch (...) {
        platform::log("ZKXENTStreamPlayer: a block threw (event %d)", event);
    }
    tlsDeliveringTarget = saved;
}

void ZKXENTStreamPlayer::handleEvent(int event, float value, int ffmpegError, const char* text) {
    switch (event) {
        case ZKXStreamPlayer::kEventBuffering:
            callBlock(blockIsBuffering, *this, value);
            return;
        case ZKXStreamPlayer::kEventIcyTextHeard:
        case ZKXStreamPlayer::kEventIcyTextReceived:
            if (text)
                callBlock(blockICYMetadata, *this, ZKX::Player::IcyMetadata::textFromBytes(text),
                          event == ZKXStreamPlayer::kEventIcyTextReceived);
            return;
        case ZKXStreamPlayer::kEventBuffersSize:
            callBlock(blockBuffersSizeChanged, *this, value);
            return;
        default:
            break;
    }
    callBlock(blockStateChanged, *this, event, errorFromFFmpeg(ffmpegError));
    if (event == ZKXStreamPlayer::kEventPosition) callBlock(reportCurrentPosition, *this, value);
    if (event == ZKXStreamPlayer::kEventDuration) callBlock(reportDuration, *this, value);
}
