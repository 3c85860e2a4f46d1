#pragma once
// Turns the packets of one audio stream into blocks of 16-bit interleaved
// stereo PCM at the decoder's sample rate (44,100 Hz when the stream gives
// none) and queues them for the audio chain, each with the input's ICY
// metadata text as it stood when the block was decoded.
//
// It owns the stream's decoder, the resampler and the queue of decoded audio
// (ZKXAudioChunkQueue: lock-free, 1000 places made up front). While a
// recording runs, the recorder gets every block before it is queued.
//
// Threads: the decode queue is the only producer (decode, drainDecoder, flush);
// the audio render thread takes blocks through queue() and reads queuedBytes;
// the recording calls come from the owner's thread while it holds the recorder
// lock (lockRecorder/unlockRecorder); a recording still running when the
// reader dies is finished right after the resampler goes. The constructor
// throws ZKX::Exception of "ExceptionDomainAudioStreamReader" (4 no decoder, 5
// the decoder cannot be opened, 6 and 7 from the resampler); decode and
// drainDecoder throw the resampler's exceptions after a format change;
// startRecording throws the recorder's; std::bad_alloc anywhere but popChunk
// and queuedBytes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "ZKXPlayer/ZKXAudioChunkQueue.h"
#include "ZKXPlayer/ZKXAudioResampler.h"
#include "platform/media/ffmpeg/CodecContext.h"
#include "platform/media/ffmpeg/Frame.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVPacket;
struct AVStream;
class ZKXAudioStreamRecorder;

class ZKXAudioStreamReader {
public:
    static constexpr int kDefaultSampleRate = 44100;

    // `stream` is the chosen stream of the player's input, at `streamIndex`.
    ZKXAudioStreamReader(const AVStream& stream, int streamIndex);
    ~ZKXAudioStreamReader();
    ZKXAudioStreamReader(const ZKXAudioStreamReader&) = delete;
    ZKXAudioStreamReader& operator=(const ZKXAudioStreamReader&) = delete;

    // Decodes all of `packet` and queues the blocks it gives. False when the
    // packet had to be skipped (with a console line); decoding goes on with
    // the next packet.
    bool decode(AVPacket* packet);

    // At the end of the stream: decodes and queues what the decoder still holds.
    void drainDecoder();

    // The input's ICY text has changed to `text` (the decode loop reads it
    // before each packet): the blocks decoded from now on carry it.
    void setIcyText(const std::string& text);

    // The oldest block (none when the queue is empty). Render thread.
    ZKXAudioChunkQueue::ChunkPtr popChunk() noexcept { return queue_.popChunk(); }
    // Bytes of PCM in the queue. Any thread.
    int64_t queuedBytes() const noexcept { return queue_.queuedBytes(); }
    // The queue the audio chain pulls from.
    ZKXAudioChunkQueue& queue() noexcept { return queue_; }

    // After a seek: drops the decoder's buffered state and every queued block.
    void flush();

    // The rate of the blocks (the decoder's rate when the reader was made).
    int sampleRate() const noexcept { return sampleRate_; }
    int streamIndex() const noexcept { return streamIndex_; }
    AVRational timeBase() const noexcept { return timeBase_; }

    // Recording, under the recorder lock. startRecording makes a recorder of
    // <directoryPath>/<filenamePrefix>.mp3, or answers the running one
    // unchanged; it throws the recorder's exception (the reader then has no
    // recorder). stopRecording finishes and closes the file.
    ZKXAudioStreamRecorder* startRecording(const std::string& directoryPath,
                                           const std::string& filenamePrefix);
    void stopRecording();
    void lockRecorder() { recorderLock_.lock(); }
    void unlockRecorder() { recorderLock_.unlock(); }

private:
    // Decodes and queues every frame the decoder has ready.
    bool receiveFrames();
    void skipPacket(int error);
    void queueChunk(std::unique_ptr<ZKXAudioChunk> chunk);

    const int streamIndex_;
    const AVRational timeBase_;
    platform::ffmpeg::CodecContext decoder_;
    platform::ffmpeg::Frame frame_;
    int sampleRate_ = kDefaultSampleRate;
    std::mutex recorderLock_;
    ZKXAudioChunkQueue queue_;
    std::unique_ptr<ZKXAudioResampler> resampler_;
    // Present while a recording runs; guarded by recorderLock_.
    std::unique_ptr<ZKXAudioStreamRecorder> recorder_;
    // The last ICY text set (none while empty), shared by the blocks that carry it.
    std::shared_ptr<const std::string> icyText_;
};
