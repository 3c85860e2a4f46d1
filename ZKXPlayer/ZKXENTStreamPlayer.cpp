#include "ZKXPlayer/ZKXENTStreamPlayer.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ZKXPlayer/IcyMetadata.h"
#include "ZKXPlayer/ZKXAudioStreamRecorder.h"
#include "platform/Log.h"
#include "platform/Utils.h"
#include "platform/media/ffmpeg/FFmpegError.h"
#include "platform/runloop/Queue.h"
#include "platform/text/Utf8.h"

namespace {

void fill(ZKXENTStreamPlayer::ErrorOut out, std::optional<platform::Error> error) {
    if (out) *out = std::move(error);
}

// Calls `block` (a copy: a block may destroy the wrapper's blocks while it
// runs) when it is set.
template <class Block, class... Args>
void callBlock(const Block& block, Args&&... args) {
    if (block) block(std::forward<Args>(args)...);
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

// A core and the target it calls back through, owned together so that the
// target outlives the core whoever drops the last reference.
struct ZKXENTStreamPlayer::Session {
    std::shared_ptr<EventTarget> target = std::make_shared<EventTarget>();
    std::unique_ptr<ZKXStreamPlayer> core;

    ~Session() { core.reset(); }
};

namespace {

// The cores being destroyed on the global queue, which the process waits for
// when it exits, so that none is torn down while the process's own statics go.
class Retirements {
public:
    static Retirements& shared() {
        // Never destroyed: the wait at exit comes after the statics that follow it.
        static auto* retirements = [] {
            auto* made = new Retirements;
            std::atexit([] { shared().waitForAll(); });
            return made;
        }();
        return *retirements;
    }

    template <class Session>
    void retire(Session session) {
        {
            std::lock_guard guard(lock_);
            ++pending_;
        }
        platform::Queue::global().async([this, session = std::move(session)]() mutable {
            session.reset();
            std::lock_guard guard(lock_);
            if (--pending_ == 0) done_.notify_all();
        });
    }

    void waitForAll() {
        std::unique_lock guard(lock_);
        done_.wait(guard, [this] { return pending_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable done_;
    int pending_ = 0;
};

}  // namespace

// MARK: - Class operations

void ZKXENTStreamPlayer::OpenCancellation::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    if (core_) core_->stop();
}

void ZKXENTStreamPlayer::OpenCancellation::attach(ZKXStreamPlayer& core) {
    std::lock_guard guard(lock_);
    core_ = &core;
    if (cancelled_) core.stop();
}

void ZKXENTStreamPlayer::OpenCancellation::detach() {
    std::lock_guard guard(lock_);
    core_ = nullptr;
}

std::shared_ptr<ZKXENTStreamPlayer> ZKXENTStreamPlayer::streamPlayerWithURL(
    const platform::URL& url, ErrorOut error, OpenCancellation* cancellation,
    std::unique_ptr<ZKXStreamPlayer> connected) {
    std::optional<platform::Error> openError;
    auto core = CppStreamPlayerWithURL(url, &openError, cancellation, std::move(connected));
    if (!core) {
        fill(error, std::move(openError));
        return nullptr;
    }
    return initWithStreamPlayer(std::move(core), url, std::move(openError));
}

std::unique_ptr<ZKXStreamPlayer> ZKXENTStreamPlayer::CppStreamPlayerWithURL(
    const platform::URL& url, ErrorOut error, OpenCancellation* cancellation,
    std::unique_ptr<ZKXStreamPlayer> connected) {
    const std::string address = url.isFileURL() ? url.path() : url.absoluteString();
    auto core = connected ? std::move(connected) : std::make_unique<ZKXStreamPlayer>(false);
    if (cancellation) cancellation->attach(*core);
    try {
        core->open(address);
        core->selectAudioStream();
    } catch (const ZKX::Exception& exception) {
        if (cancellation) cancellation->detach();
        fill(error, errorFromZKXException(exception));
        return nullptr;
    }
    if (cancellation) cancellation->detach();
    return core;
}

std::shared_ptr<ZKXENTStreamPlayer> ZKXENTStreamPlayer::initWithStreamPlayer(
    std::unique_ptr<ZKXStreamPlayer> streamPlayer, platform::URL streamURL,
    std::optional<platform::Error> error) {
    if (!streamPlayer) return nullptr;
    auto player = std::make_shared<ZKXENTStreamPlayer>(Passkey{}, std::move(streamURL), std::move(error));
    player->self_ = player;
    player->core_ = player->makeSession(std::move(streamPlayer));
    // A call of the core holds the wrapper for a moment longer than its owners
    // may: their last drop stops it at once, so that no block starts afterwards.
    return std::shared_ptr<ZKXENTStreamPlayer>(player.get(), [player](ZKXENTStreamPlayer* self) mutable {
        self->destroy();
        player.reset();
    });
}

platform::Error ZKXENTStreamPlayer::errorFromZKXException(const ZKX::Exception& exception) {
    const std::string message = exception.message();
    return Utils::errorWithDomain(exception.domainName(), exception.code(),
                                  platform::isValidUtf8(message) ? message : "");
}

std::optional<platform::Error> ZKXENTStreamPlayer::errorFromFFmpeg(int ffmpegError) {
    if (ffmpegError == 0) return std::nullopt;
    return Utils::errorWithDomain(kPlaybackErrorDomain, ffmpegError,
                                  platform::ffmpeg::FFmpegError::text(ffmpegError));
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

// MARK: - Life

ZKXENTStreamPlayer::ZKXENTStreamPlayer(Passkey, platform::URL streamURL, std::optional<platform::Error> error)
    : url_(std::move(streamURL)), error_(std::move(error)) {}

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

ZKXENTStreamPlayer::Core ZKXENTStreamPlayer::makeSession(std::unique_ptr<ZKXStreamPlayer> core) {
    auto session = std::make_shared<Session>();
    session->target->player = self_;
    session->core = std::move(core);
    return session;
}

template <class Block>
Block ZKXENTStreamPlayer::blockCopy(const Block& block) const {
    std::lock_guard guard(blocksLock_);
    return block;
}

// MARK: - Playing

void ZKXENTStreamPlayer::play() {
    // A destroy meanwhile stops the core, which then does not play.
    const Core session = currentCore();
    if (!session) return;
    session->core->setEventCallback(&ZKXENTStreamPlayer::streamPlayerEvent, session->target.get());
    session->core->play();
}

void ZKXENTStreamPlayer::stop() {
    destroy();
}

void ZKXENTStreamPlayer::seekTo(float seconds) {
    if (auto session = currentCore()) session->core->seekTo(seconds);
}

void ZKXENTStreamPlayer::destroyAndRestart() {
    Core old;
    uint64_t destroys;
    {
        std::lock_guard guard(lock_);
        if (!core_) return;
        old = std::move(core_);
        destroys = destroys_;
    }
    {
        std::lock_guard recording(recordingLock_);
        recorder_ = nullptr;
    }
    destroySession(std::move(old));
    std::optional<platform::Error> error;
    auto core = CppStreamPlayerWithURL(URL(), &error);
    Core session = core ? makeSession(std::move(core)) : nullptr;
    {
        std::lock_guard guard(lock_);
        // A destroy during the open ends the wrapper's playing for good.
        if (destroys_ != destroys) {
            session.reset();
            return;
        }
        error_ = error;
        core_ = session;
        // From here a destroy on another thread waits for the report below.
        if (!session) failureReporter_ = std::this_thread::get_id();
    }
    if (session) {
        play();
        return;
    }
    // The block may drop the owners' last reference: the wrapper stays until the report's end.
    const std::shared_ptr<ZKXENTStreamPlayer> keep = self_.lock();
    struct Reported {
        ZKXENTStreamPlayer& player;
        ~Reported() {
            std::lock_guard guard(player.lock_);
            player.failureReporter_ = {};
            player.failureReported_.notify_all();
        }
    } reported{*this};
    // The owner must learn that nothing plays any more.
    callBlock(blockCopy(blockStateChanged), *this, ZKXStreamPlayer::kEventError, error);
}

void ZKXENTStreamPlayer::destroy() {
    Core session;
    {
        std::unique_lock guard(lock_);
        ++destroys_;
        session = std::move(core_);
        // As it waits for the core's events: a block may be running on another thread.
        failureReported_.wait(guard, [this] {
            return failureReporter_ == std::thread::id() || failureReporter_ == std::this_thread::get_id();
        });
    }
    {
        std::lock_guard recording(recordingLock_);
        recorder_ = nullptr;
    }
    destroySession(std::move(session));
    std::lock_guard guard(blocksLock_);
    blockContext.reset();
    blockIsBuffering = nullptr;
    blockStateChanged = nullptr;
    blockICYMetadata = nullptr;
    blockBuffersSizeChanged = nullptr;
    reportCurrentPosition = nullptr;
    reportDuration = nullptr;
}

void ZKXENTStreamPlayer::destroySession(Core session) {
    if (!session) return;
    session->target->disarm();
    ZKXStreamPlayer& core = *session->core;
    // The recording is finished here, not with the core, so that its file is
    // complete when stop returns, also when the core must die elsewhere.
    if (ZKXAudioStreamReader* reader = core.reader()) {
        RecorderLock guard(*reader);
        reader->stopRecording();
    }
    // Waits for calls in flight on other threads; from then on the core
    // reports nothing.
    core.clearEventCallback();
    // Silent now; its reader's end is waited for elsewhere.
    core.requestStop();
    Retirements::shared().retire(std::move(session));
}

// MARK: - Recording

std::optional<platform::URL> ZKXENTStreamPlayer::startRecording(const platform::URL& directory,
                                                                const std::string& filenamePrefix,
                                                                ErrorOut error) {
    if (!createDirectory(directory, error)) return std::nullopt;
    const Core core = currentCore();
    ZKXAudioStreamReader* reader = core ? core->core->reader() : nullptr;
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
    if (ZKXAudioStreamReader* reader = core ? core->core->reader() : nullptr) {
        RecorderLock guard(*reader);
        reader->stopRecording();
    }
}

bool ZKXENTStreamPlayer::isRecording() const {
    std::lock_guard recording(recordingLock_);
    return recorder_ && !recorder_->failed();
}

bool ZKXENTStreamPlayer::recordingFailed() const {
    std::lock_guard recording(recordingLock_);
    return recorder_ && recorder_->failed();
}

// MARK: - Events

void ZKXENTStreamPlayer::streamPlayerEvent(void* userData, int event, float value, int ffmpegError,
                                           const char* text) noexcept {
    auto* target = static_cast<EventTarget*>(userData);
    // Keeps the wrapper alive for the call; its owners may have dropped it
    // meanwhile, and then it is freed here.
    try {
        if (auto player = target->lockPlayer()) player->handleEvent(event, value, ffmpegError, text);
    } catch (const std::exception& e) {
        platform::log("ZKXENTStreamPlayer: a block threw (event %d): %s", event, e.what());
    } catch (...) {
        platform::log("ZKXENTStreamPlayer: a block threw (event %d)", event);
    }
}

void ZKXENTStreamPlayer::handleEvent(int event, float value, int ffmpegError, const char* text) {
    switch (event) {
        case ZKXStreamPlayer::kEventBuffering:
            callBlock(blockCopy(blockIsBuffering), *this, value);
            return;
        case ZKXStreamPlayer::kEventIcyTextHeard:
        case ZKXStreamPlayer::kEventIcyTextReceived:
            if (text)
                callBlock(blockCopy(blockICYMetadata), *this, ZKX::Player::IcyMetadata::textFromBytes(text),
                          event == ZKXStreamPlayer::kEventIcyTextReceived);
            return;
        case ZKXStreamPlayer::kEventBuffersSize:
            callBlock(blockCopy(blockBuffersSizeChanged), *this, value);
            return;
        default:
            break;
    }
    callBlock(blockCopy(blockStateChanged), *this, event, errorFromFFmpeg(ffmpegError));
    if (event == ZKXStreamPlayer::kEventPosition) callBlock(blockCopy(reportCurrentPosition), *this, value);
    if (event == ZKXStreamPlayer::kEventDuration) callBlock(blockCopy(reportDuration), *this, value);
}
