/*
 * Drives one FFmpeg decoder from packets to queued PCM blocks. decode sends a packet and
 * receiveFrames takes out every frame that is ready; each frame goes through the resampler, then
 * to the recorder if one runs, and last into the queue with the current ICY text. A decoding error
 * resets the decoder and gives up that packet only. The recorder lock is taken here for each
 * block, while the start and stop calls rely on their caller to hold it.
 */
#include "ZKXPlayer/ZKXAudioStreamReader.h"

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/FFmpegCheck.h"
#include "ZKXPlayer/ZKXAudioStreamRecorder.h"
#include "platform/Log.h"
#include "platform/media/ffmpeg/FFmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

constexpr int kAutomaticBugWorkarounds = FF_BUG_AUTODETECT;

}  // namespace

ZKXAudioStreamReader::ZKXAudioStreamReader(const AVStream& stream, int streamIndex)
    : streamIndex_(streamIndex), timeBase_(stream.time_base) {
    const AVCodecParameters& parameters = *stream.codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec) {
        const std::string name = avcodec_get_name(parameters.codec_id);
        throw ZKX::Exception(ZKX::ExceptionDomain::AudioStreamReader, 4,
                             "ffmpeg error: codec not '" + name + "' found");
    }
    decoder_ = platform::ffmpeg::CodecContext::allocate(codec);
    if (!decoder_) {
        throw ZKX::Exception(ZKX::ExceptionDomain::AudioStreamReader, 5,
                             platform::ffmpeg::FFmpegError::text(AVERROR(ENOMEM)));
    }
    // The stream's parameters, such as the codec's extra data, must be in the context before
    // avcodec_open2 reads them.
    ZKX::checkFFmpegResult(avcodec_parameters_to_context(decoder_.get(), &parameters),
                           ZKX::ExceptionDomain::AudioStreamReader, 5);
    decoder_->pkt_timebase = stream.time_base;
    decoder_->workaround_bugs = kAutomaticBugWorkarounds;
    ZKX::checkFFmpegResult(avcodec_open2(decoder_.get(), codec, nullptr),
                           ZKX::ExceptionDomain::AudioStreamReader, 5);

    if (decoder_->sample_rate > 0) sampleRate_ = decoder_->sample_rate;
    // Every stream goes through the resampler, also one that already decodes
    // to 16-bit interleaved stereo: it then copies the samples unchanged.
    resampler_ =
        std::make_unique<ZKXAudioResampler>(decoder_->ch_layout.nb_channels, decoder_->sample_fmt,
                                            decoder_->sample_rate, 2, AV_SAMPLE_FMT_S16, sampleRate_);
}

ZKXAudioStreamReader::~ZKXAudioStreamReader() {
    // The decode loop has ended: no block can reach the recorder any more.
    resampler_.reset();
    recorder_.reset();
}

// The frame is allocated on the first packet and reused for all later ones. Without it nothing can
// be decoded, so the packet is given up.
bool ZKXAudioStreamReader::decode(AVPacket* packet) {
    if (!frame_) {
        frame_ = platform::ffmpeg::Frame::allocate();
        if (!frame_) return false;
    }
    const int sent = avcodec_send_packet(decoder_.get(), packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        skipPacket(sent);
        return false;
    }
    return receiveFrames();
}

// The null packet tells the decoder that no more input comes, so that it releases its delayed
// frames. It then takes no new packets until its buffers are flushed. Without a frame, decode has
// never sent anything and there is nothing to drain.
void ZKXAudioStreamReader::drainDecoder() {
    if (!frame_) return;
    if (avcodec_send_packet(decoder_.get(), nullptr) < 0) return;
    receiveFrames();
}

// EAGAIN means the decoder needs another packet and EOF that draining is complete; both are the
// normal end of the loop.
bool ZKXAudioStreamReader::receiveFrames() {
    for (;;) {
        const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (received < 0) {
            skipPacket(received);
            return false;
        }
        // A frame whose conversion failed gives no block.
        auto chunk = resampler_->makeChunk(*frame_.get());
        frame_.unref();
        if (chunk) queueChunk(std::move(chunk));
    }
}

// The reset keeps damaged state from carrying over into the next packet. Blocks already queued are
// untouched.
void ZKXAudioStreamReader::skipPacket(int error) {
    avcodec_flush_buffers(decoder_.get());
    platform::logDebug("decode audio error, skip packet: %s\n",
                       platform::ffmpeg::FFmpegError::text(error).c_str());
}

// The recorder must see the block before the push, because afterwards the render thread may take
// and free it. Encoding runs under the lock, so stopRecording cannot destroy the recorder in the
// middle of a block.
void ZKXAudioStreamReader::queueChunk(std::unique_ptr<ZKXAudioChunk> chunk) {
    {
        std::lock_guard lock(recorderLock_);
        if (recorder_) recorder_->encodeChunk(chunk.get());
    }
    chunk->icyText = icyText_;
    queue_.push(std::move(chunk));
}

// Makes a new string instead of changing the old one, which queued blocks may still share.
void ZKXAudioStreamReader::setIcyText(const std::string& text) {
    icyText_ = text.empty() ? nullptr : std::make_shared<const std::string>(text);
}

void ZKXAudioStreamReader::flush() {
    avcodec_flush_buffers(decoder_.get());
    queue_.flush();
}

// Does not take recorderLock_ itself: the caller already holds it, and locking the mutex twice on
// one thread would deadlock. If the recorder's constructor throws, recorder_ stays empty.
ZKXAudioStreamRecorder* ZKXAudioStreamReader::startRecording(const std::string& directoryPath,
                                                             const std::string& filenamePrefix) {
    if (!recorder_) recorder_ = std::make_unique<ZKXAudioStreamRecorder>(this, directoryPath, filenamePrefix);
    return recorder_.get();
}

void ZKXAudioStreamReader::stopRecording() {
    recorder_.reset();
}
