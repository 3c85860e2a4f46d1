#include "ZKXPlayer/ZKXStreamPlayer.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <string_view>

#include "ZKXPlayer/AudioGraph/ZKXFFmpegGraphPlayer.h"
#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Nat64Resolver.h"
#include "ZKXPlayer/Url.h"
#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "platform/Log.h"
#include "platform/media/ffmpeg/FFmpegError.h"
#include "platform/media/ffmpeg/IOContext.h"
#include "platform/media/ffmpeg/Library.h"
#include "platform/media/ffmpeg/OpenOptions.h"
#include "platform/media/ffmpeg/Packet.h"
#include "platform/runloop/OutsideWork.h"
#include "platform/text/Text.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kDrainPoll{500};

// Which player's work the current thread is running, so that a stop called
// from inside it neither waits for itself nor destroys the chain that is
// delivering the call.
enum class Inside { Nothing, DecodeLoop, GraphEvents };

struct ThreadMark {
    const ZKXStreamPlayer* player = nullptr;
    Inside inside = Inside::Nothing;
    // Calls of that player's callback in progress on this thread.
    int deliveries = 0;
};

thread_local ThreadMark tlsMark;

class ScopedMark {
public:
    ScopedMark(const ZKXStreamPlayer* player, Inside inside) noexcept : saved_(tlsMark) {
        tlsMark = ThreadMark{player, inside, 0};
    }
    ~ScopedMark() { tlsMark = saved_; }
    ScopedMark(const ScopedMark&) = delete;
    ScopedMark& operator=(const ScopedMark&) = delete;

private:
    ThreadMark saved_;
};

const char* mediaTypeName(AVMediaType type) {
    switch (type) {
        case AVMEDIA_TYPE_VIDEO:
            return "AVMEDIA_TYPE_VIDEO";
        case AVMEDIA_TYPE_AUDIO:
            return "AVMEDIA_TYPE_AUDIO";
        case AVMEDIA_TYPE_DATA:
            return "AVMEDIA_TYPE_DATA";
        case AVMEDIA_TYPE_SUBTITLE:
            return "AVMEDIA_TYPE_SUBTITLE";
        case AVMEDIA_TYPE_ATTACHMENT:
            return "AVMEDIA_TYPE_ATTACHMENT";
        default:
            return "AVMEDIA_TYPE_NB";
    }
}

// Only tests open files; everything else the player opens is a live stream.
bool isLocalFile(const std::string& address) {
    return platform::startsWithIgnoringAsciiCase(address, "file:") ||
           address.find("://") == std::string::npos;
}

}  // namespace

ZKXStreamPlayer::ZKXStreamPlayer(bool verbose) : verbose_(verbose) {}

ZKXStreamPlayer::~ZKXStreamPlayer() {
    clearEventCallback();
    stopRequested_.store(true);
    stop();
    {
        std::lock_guard lock(graphLock_);
        retiredGraph_.reset();
    }
    reader_.reset();
    if (formatContext_) formatContext_->interrupt_callback = AVIOInterruptCB{nullptr, nullptr};
    // The input before the connection it reads from.
    formatContext_.reset();
    icyTitleHolder_ = nullptr;
    connection_.reset();
}

// MARK: - Open and stream selection

void ZKXStreamPlayer::open(const std::string& address) {
    // The open ends on the player's own time-out.
    platform::OutsideWork transfer(platform::OutsideWork::Kind::Transfer, address);
    try {
        openInput(address);
    } catch (const ZKX::Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw ZKX::Exception(ZKX::ExceptionDomain::AVFormat, 1, e.what());
    }
}

std::string ZKXStreamPlayer::openFailureText(int result, const std::string& detail) const {
    // FFmpeg calls both an interrupted wait "Immediate exit requested".
    if (result == AVERROR_EXIT && timeout_.isAborted()) return "Stopped before the stream was open";
    if (result == AVERROR_EXIT && timeout_.hasTimedOut())
        return "Timed out: the stream did not open within " + std::to_string(timeout_.timeout().count()) +
               " s";
    std::string text = platform::ffmpeg::FFmpegError::text(result);
    if (!detail.empty()) text += " (" + detail + ")";
    return text;
}

void ZKXStreamPlayer::check(int result, int code,
                            const platform::ffmpeg::Library::ScopedErrorLine& detail) const {
    if (result < 0)
        throw ZKX::Exception(ZKX::ExceptionDomain::AVFormat, code, openFailureText(result, detail.last()));
}

void ZKXStreamPlayer::loadLibrary() {
    if (const std::string& failure = platform::ffmpeg::Library::load(); !failure.empty())
        throw ZKX::Exception(ZKX::ExceptionDomain::AVFormat, 1, failure);
    if (verbose_) platform::ffmpeg::Library::setVerboseLog(true);
    timeout_.reset();
}

std::string ZKXStreamPlayer::addressToOpen(const std::string& address) const {
    if (verbose_) {
        try {
            ZKX::Player::Url url(address);
            platform::log("old url: %s", address.c_str());
            platform::log("scheme: %s", url.scheme().c_str());
            platform::log("host name: %s", url.host().c_str());
            platform::log("port: %s", url.port().c_str());
            platform::log("path: %s", url.path().c_str());
            platform::log("version: %d", url.host_version());
        } catch (const std::exception& e) {
            platform::log("old url: %s (%s)", address.c_str(), e.what());
        }
    }
    // An address the URL parser cannot take is opened as given.
    std::string toOpen = address;
    try {
        toOpen = ZKX::Player::Nat64Resolver().addressToOpen(address);
    } catch (const std::exception&) {
    }
    if (verbose_) platform::log("new url: %s", toOpen.c_str());
    return toOpen;
}

platform::ffmpeg::OpenOptions ZKXStreamPlayer::openOptions() const {
    platform::ffmpeg::OpenOptions options;
    options.verifyTls = platform::ffmpeg::OpenOptions::tlsVerificationWanted();
    options.allowFileForTesting = allowFileInput_;
    return options;
}

bool ZKXStreamPlayer::isHttpAddress(const std::string& address) {
    return platform::startsWithIgnoringAsciiCase(address, "http://") ||
           platform::startsWithIgnoringAsciiCase(address, "https://");
}

std::string ZKXStreamPlayer::connect(const std::string& address) {
    platform::OutsideWork transfer(platform::OutsideWork::Kind::Transfer, address);
    try {
        loadLibrary();
        platform::ffmpeg::Library::ScopedErrorLine ffmpegError;
        connection_.reset();
        const std::string toOpen = addressToOpen(address);
        if (!isHttpAddress(toOpen))
            throw ZKX::Exception(ZKX::ExceptionDomain::AVFormat, 1, "Not an HTTP address: " + toOpen);
        connectTo(toOpen, ffmpegError);
        connectedAddress_ = address;
        return connection_.mimeType();
    } catch (const ZKX::Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw ZKX::Exception(ZKX::ExceptionDomain::AVFormat, 1, e.what());
    }
}

void ZKXStreamPlayer::connectTo(const std::string& toOpen,
                                const platform::ffmpeg::Library::ScopedErrorLine& ffmpegError) {
    platform::ffmpeg::IOContext connection;
    platform::ffmpeg::Dictionary options = openOptions().build();
    check(connection.open(toOpen, AVIOInterruptCB{&ZKXTimeoutHandler::interruptCallback, &timeout_}, options),
          1, ffmpegError);
    connection_ = std::move(connection);
    connectedTo_ = toOpen;
}

void ZKXStreamPlayer::openInput(const std::string& address) {
    loadLibrary();
    // What FFmpeg says about a failure beyond its error code.
    platform::ffmpeg::Library::ScopedErrorLine ffmpegError;
    auto context = platform::ffmpeg::InputFormatContext::allocate();
    if (!context) throw ZKX::Exception(ZKX::ExceptionDomain::AVFormat, 0, "");
    context->interrupt_callback = AVIOInterruptCB{&ZKXTimeoutHandler::interruptCallback, &timeout_};

    // A connection made by connect() for this address is read from; any other goes.
    if (connection_ && connectedAddress_ != address) connection_.reset();
    if (!connection_) {
        const std::string toOpen = addressToOpen(address);
        // Connect first, so that the server's content type names the format
        // and FFmpeg need not probe the live stream for it.
        if (isHttpAddress(toOpen)) {
            connectTo(toOpen, ffmpegError);
        } else {
            connectedTo_ = toOpen;
        }
    }
    platform::ffmpeg::OpenOptions options = openOptions();
    const AVInputFormat* format = nullptr;
    if (connection_) {
        // A server that sends no content type is taken at the address's word.
        const std::string contentType = connection_.mimeType();
        format = contentType.empty() ? platform::ffmpeg::OpenOptions::formatForAddress(connectedTo_)
                                     : platform::ffmpeg::OpenOptions::formatForContentType(contentType);
        options.liveStream = !connection_.isSeekable();
        options.smallProbe = platform::ffmpeg::OpenOptions::smallProbeSuffices(format);
        context->pb = connection_.get();
    } else {
        options.liveStream = !isLocalFile(connectedTo_);
    }
    platform::ffmpeg::Dictionary dictionary = options.build();
    check(context.openInput(connectedTo_, format, dictionary), 1, ffmpegError);
    check(context.findStreamInfo(), 3, ffmpegError);

    if (verbose_) {
        for (unsigned i = 0; i < context->nb_streams; ++i)
            platform::log("Ch %u: %s", i, mediaTypeName(context->streams[i]->codecpar->codec_type));
    }
    formatContext_ = std::move(context);
    icyTitleHolder_ = connection_.optionHolder("icy_metadata_packet");
}

void ZKXStreamPlayer::selectAudioStream() {
    if (!formatContext_ || formatContext_->nb_streams == 0)
        throw ZKX::Exception(ZKX::ExceptionDomain::AVFormat, 2, "");
    int chosen = -1;
    int firstAudio = -1;
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        const AVCodecParameters* parameters = formatContext_->streams[i]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (firstAudio < 0) firstAudio = static_cast<int>(i);
        if (parameters->ch_layout.nb_channels == 2) chosen = static_cast<int>(i);
    }
    if (chosen < 0) chosen = firstAudio;
    if (chosen < 0) throw ZKX::Exception(ZKX::ExceptionDomain::AVFormat, 2, "");
    try {
        reader_ = std::make_unique<ZKXAudioStreamReader>(*formatContext_->streams[chosen], chosen);
    } catch (const ZKX::Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw ZKX::Exception(ZKX::ExceptionDomain::AudioStreamReader, 5, e.what());
    }
}

// MARK: - Callback

void ZKXStreamPlayer::setEventCallback(EventCallback callback, void* userData) {
    std::lock_guard lock(callbackLock_);
    callback_ = callback;
    userData_ = userData;
}

void ZKXStreamPlayer::clearEventCallback() {
    std::unique_lock lock(callbackLock_);
    callback_ = nullptr;
    userData_ = nullptr;
    // A call from inside the callback does not wait for the call it is part of.
    const int own = tlsMark.player == this ? tlsMark.deliveries : 0;
    callbackIdle_.wait(lock, [&] { return callsInFlight_ <= own; });
}

void ZKXStreamPlayer::report(int event, float value, int ffmpegError, const char* text) noexcept {
    EventCallback callback;
    void* userData;
    {
        std::lock_guard lock(callbackLock_);
        if (!callback_ || !userData_) return;
        callback = callback_;
        userData = userData_;
        ++callsInFlight_;
    }
    // Calls on a thread that runs no work of this player (event 8 on the caller
    // of play) still count as deliveries of it.
    const ThreadMark saved = tlsMark;
    if (tlsMark.player != this) tlsMark = ThreadMark{this, Inside::Nothing, 0};
    ++tlsMark.deliveries;
    try {
        callback(userData, event, value, ffmpegError, text);
    } catch (...) {
        // The callbacks of the owners do not throw; one that does must not
        // end the thread that reports.
        platform::log("ZKXStreamPlayer: the event callback threw (event %d)", event);
    }
    tlsMark = saved;
    {
        std::lock_guard lock(callbackLock_);
        --callsInFlight_;
        callbackIdle_.notify_all();
    }
}

void ZKXStreamPlayer::graphEvent(void* userData, ZKXFFmpegGraphPlayer*, int event, float value,
                                 const char* text) {
    auto* self = static_cast<ZKXStreamPlayer*>(userData);
    ScopedMark mark(self, Inside::GraphEvents);
    switch (event) {
        case ZKXFFmpegGraphPlayer::kEventPlaying:
            self->report(kEventPlaying, value);
            break;
        case ZKXFFmpegGraphPlayer::kEventBufferingProgress:
            self->report(kEventBuffering, value);
            break;
        case ZKXFFmpegGraphPlayer::kEventIcyTextHeard:
            self->report(kEventIcyTextHeard, 0, 0, text);
            break;
        default:
            break;
    }
}

// MARK: - Play, seek, stop

void ZKXStreamPlayer::play() {
    {
        std::lock_guard lock(lifecycleLock_);
        int expected = kStateStopped;
        if (stopped_ || !state_.compare_exchange_strong(expected, kStatePlaying)) return;
    }

    float duration = 0;
    if (formatContext_ && formatContext_->duration != AV_NOPTS_VALUE && formatContext_->duration > 0)
        duration = static_cast<float>(formatContext_->duration / AV_TIME_BASE);
    report(kEventDuration, duration);

    // Without a chosen stream there is nothing to play or decode.
    if (!reader_) return;
    if (!startPlayback()) {
        state_.store(kStateStopped);
        report(kEventBuffersSize);
        report(kEventError, 0, AVERROR_EXTERNAL);
    }
}

bool ZKXStreamPlayer::startPlayback() {
    // The chain's callback is set before the lock is taken: the chain's
    // events, which may stop this player, hold the chain's callback lock and
    // then take this one.
    std::shared_ptr<ZKXFFmpegGraphPlayer> graph;
    try {
        graph = std::make_shared<ZKXFFmpegGraphPlayer>(reader_->queue(), reader_->sampleRate(),
                                                       ZKXAudioSettingsManager::getInstance());
        graph->setEventCallback(&ZKXStreamPlayer::graphEvent, this);
    } catch (const std::exception& e) {
        platform::log("ZKXStreamPlayer: cannot play: %s", e.what());
        return false;
    }
    const char* failure = nullptr;
    {
        // Held while the chain and the loop start, so that a stop on another
        // thread either comes first (and nothing starts) or finds both running.
        std::lock_guard lock(lifecycleLock_);
        // The duration's callback may have stopped the player already.
        if (stopped_ || state_.load() != kStatePlaying) return true;
        {
            std::lock_guard graphLock(graphLock_);
            graph_ = graph;
        }
        if (!graph->start()) failure = "the audio output did not start";
        try {
            if (!failure) {
                {
                    std::lock_guard loopLock(loopLock_);
                    decoding_ = true;
                }
                decodeQueue_ = platform::Queue::serial("com.calderwood.Kestar.audio_decode");
                // The loop may use this player until it clears the decoding flag,
                // and stop and the destructor wait for that.
                decodeQueue_->async([this] { decodeLoop(); });
            }
        } catch (const std::exception& e) {
            platform::log("ZKXStreamPlayer: cannot start decoding: %s", e.what());
            failure = "the decode queue did not start";
            finishLoop();
        }
    }
    if (!failure) return true;
    platform::log("ZKXStreamPlayer: cannot play: %s", failure);
    stopGraph();
    return false;
}

void ZKXStreamPlayer::seekTo(float seconds) {
    {
        std::lock_guard lock(seekLock_);
        if (seekPending_) return;
        seekTarget_ = seconds;
        seekPending_ = true;
    }
    sleeper_.wake();
}

void ZKXStreamPlayer::requestStop() {
    {
        std::lock_guard lock(lifecycleLock_);
        stopped_ = true;
        state_.store(kStateStopped);
    }
    stopGraph();
    timeout_.abort();
    sleeper_.interrupt();
}

void ZKXStreamPlayer::stop() {
    requestStop();
    // From inside the decode loop or the chain's events the loop cannot be
    // waited for: it ends by itself, and the destructor waits for it.
    if (runsInsideThisPlayer()) return;
    {
        std::unique_lock lock(loopLock_);
        wake_.wait(lock, [&] { return !decoding_; });
    }
    std::shared_ptr<ZKXFFmpegGraphPlayer> retired;
    {
        std::lock_guard lock(graphLock_);
        retired = std::move(retiredGraph_);
    }
}

void ZKXStreamPlayer::stopWithCode(int code) {
    stop();
    report(kEventStopped, 0, code);
}

void ZKXStreamPlayer::reset() noexcept {
    state_.store(kStateStopped);
}

bool ZKXStreamPlayer::probe(std::int64_t bytes) {
    auto packet = platform::ffmpeg::Packet::allocate();
    if (!packet || !formatContext_) return false;
    bool readAny = false;
    for (std::int64_t total = 0; total < bytes; packet.unref()) {
        timeout_.reset();
        if (av_read_frame(formatContext_.get(), packet.get()) < 0) break;
        readAny = true;
        total += packet->size;
        if (icyTitleHolder_ &&
            !platform::ffmpeg::IOContext::optionText(icyTitleHolder_, "icy_metadata_packet").empty())
            hasIcyMetadata_.store(true);
    }
    return readAny;
}

bool ZKXStreamPlayer::runsInsideThisPlayer() const noexcept {
    return tlsMark.player == this && (tlsMark.inside != Inside::Nothing || tlsMark.deliveries > 0);
}

void ZKXStreamPlayer::stopGraph() noexcept {
    std::shared_ptr<ZKXFFmpegGraphPlayer> graph;
    {
        std::lock_guard lock(graphLock_);
        graph = std::move(graph_);
    }
    if (!graph) return;
    graph->clearEventCallback();
    graph->stop();
    if (tlsMark.player == this && tlsMark.inside == Inside::GraphEvents) {
        // This thread is the chain's event thread: it cannot destroy its chain.
        std::lock_guard lock(graphLock_);
        retiredGraph_ = std::move(graph);
    }
}

// MARK: - Decode loop

void ZKXStreamPlayer::decodeLoop() noexcept {
    ScopedMark mark(this, Inside::DecodeLoop);
    // It plays until it is stopped or the stream ends: the work of the outside world, not the
    // application's own.
    platform::OutsideWork stream(platform::OutsideWork::Kind::Stream, connectedTo_);
    int error = 0;
    LoopExit exit;
    try {
        exit = readPackets(error);
    } catch (const std::exception& e) {
        platform::log("ZKXStreamPlayer: decoding failed: %s", e.what());
        exit = LoopExit::Failed;
        error = AVERROR_EXTERNAL;
    } catch (...) {
        platform::log("ZKXStreamPlayer: decoding failed");
        exit = LoopExit::Failed;
        error = AVERROR_EXTERNAL;
    }

    if (exit == LoopExit::EndOfStream) {
        // A stream shorter than the buffering threshold is played all the
        // same; the emptying queue must not report buffering any more.
        std::shared_ptr<ZKXFFmpegGraphPlayer> graph;
        {
            std::lock_guard lock(graphLock_);
            graph = graph_;
        }
        if (graph) {
            graph->endOfInput();
            graph->clearEventCallback();
        }
        graph.reset();
        if (drainQueuedAudio()) {
            report(kEventBuffersSize);
            report(kEventFinished);
        }
    } else if (exit == LoopExit::Failed) {
        stopGraph();
        state_.store(kStateStopped);
        timeout_.abort();
        report(kEventBuffersSize);
        report(kEventError, 0, error);
    }
    finishLoop();
}

ZKXStreamPlayer::LoopExit ZKXStreamPlayer::readPackets(int& error) {
    auto packet = platform::ffmpeg::Packet::allocate();
    if (!packet) {
        error = AVERROR(ENOMEM);
        return LoopExit::Failed;
    }
    while (state_.load() == kStatePlaying) {
        throttle();
        performPendingSeek();
        timeout_.reset();
        const int result = av_read_frame(formatContext_.get(), packet.get());
        if (result < 0) {
            // A read that a stop interrupted is no error of the stream.
            if (state_.load() != kStatePlaying) return LoopExit::Stopped;
            if (result == AVERROR_EOF && !timeout_.isAborted()) {
                reader_->drainDecoder();
                return LoopExit::EndOfStream;
            }
            // A read that the time-out interrupted says so, not "Immediate exit requested".
            error = result == AVERROR_EXIT && timeout_.hasTimedOut() ? AVERROR(ETIMEDOUT) : result;
            return LoopExit::Failed;
        }
        handlePacket(packet.get());
        packet.unref();
    }
    return LoopExit::Stopped;
}

void ZKXStreamPlayer::handlePacket(AVPacket* packet) {
    if (packet->stream_index != reader_->streamIndex()) return;
    if (icyTitleHolder_) {
        std::string icyText = platform::ffmpeg::IOContext::optionText(icyTitleHolder_, "icy_metadata_packet");
        if (icyText != lastReceivedIcyText_) {
            lastReceivedIcyText_ = std::move(icyText);
            reader_->setIcyText(lastReceivedIcyText_);
            report(kEventIcyTextReceived, 0, 0, lastReceivedIcyText_.c_str());
        }
    }
    if (packet->pts != AV_NOPTS_VALUE) {
        const AVRational base = reader_->timeBase();
        const double seconds = static_cast<double>(packet->pts) * base.num / base.den;
        report(kEventPosition, static_cast<float>(seconds));
    }
    reader_->decode(packet);
    // Buffering ends as soon as the cushion is queued, not at the output's next request.
    std::lock_guard lock(graphLock_);
    if (graph_) graph_->audioQueued();
}

void ZKXStreamPlayer::performPendingSeek() {
    float target;
    {
        std::lock_guard lock(seekLock_);
        if (!seekPending_) return;
        target = seekTarget_;
    }
    const auto timestamp = static_cast<int64_t>(static_cast<double>(target) * AV_TIME_BASE);
    const int result =
        avformat_seek_file(formatContext_.get(), -1, INT64_MIN, timestamp, INT64_MAX, AVSEEK_FLAG_FRAME);
    if (result >= 0) reader_->flush();
    std::lock_guard lock(seekLock_);
    seekPending_ = false;
}

bool ZKXStreamPlayer::drainQueuedAudio() {
    ZKXTimeoutHandler stall(kDrainStallTimeout);
    int64_t last = reader_->queuedBytes();
    for (;;) {
        const int64_t queued = reader_->queuedBytes();
        if (queued <= 0) return true;
        if (stopRequested_.load() || state_.load() != kStatePlaying) return false;
        if (queued != last) {
            last = queued;
            stall.reset();
        } else if (stall.isExpired()) {
            return true;
        }
        sleepUnlessStopped(kDrainPoll);
    }
}

void ZKXStreamPlayer::throttle() {
    const int64_t queued = reader_->queuedBytes();
    if (queued <= kThrottleBytes) return;
    // The queue plays down at the stream's rate of 16-bit stereo frames.
    const double bytesPerSecond = reader_->sampleRate() * 4.0;
    sleepUnlessStopped(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>((queued - kThrottleResumeBytes) / bytesPerSecond)));
}

void ZKXStreamPlayer::sleepUnlessStopped(std::chrono::nanoseconds duration) {
    // A stop after this check interrupts the sleeper, which then does not sleep at all.
    if (state_.load() != kStatePlaying || stopRequested_.load()) return;
    sleeper_.sleepFor(duration);
}

void ZKXStreamPlayer::finishLoop() noexcept {
    // The last use of this player by the loop: a waiting stop may destroy it next.
    std::lock_guard lock(loopLock_);
    decoding_ = false;
    wake_.notify_all();
}
