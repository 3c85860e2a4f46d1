/*
 * Encodes 16-bit stereo blocks to a VBR MP3 file with LAME. The constructor sets up the encoder,
 * creates the file and writes the ID3v2 tag; encodeChunk appends MP3 data for each block; the
 * destructor flushes the encoder, adds the closing tags and closes the file. Writes go through
 * write and flushFile, and the first failure closes the file for good. An empty file_ is therefore
 * the shared sign of a stopped recording, on which later calls do nothing.
 */
#include "ZKXPlayer/ZKXAudioStreamRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/ZKXAudioChunk.h"
#include "ZKXPlayer/ZKXAudioStreamReader.h"
#include "platform/Log.h"
#include "platform/storage/NewFile.h"
#include "platform/storage/PathContainment.h"

namespace {

constexpr int kChannels = 2;
// Two channels of two bytes each: a block of 4,608 bytes holds 1,152 frames.
constexpr uint32_t kBytesPerFrame = 4;
constexpr size_t kFlushBufferSize = 8192;
constexpr size_t kId3v1BufferSize = 128;
constexpr size_t kLameTagBufferSize = 0x24000;
constexpr char kUnableToOpenMessage[] = "Unable to open mp3 file!\n";

// LAME's documented worst case for one call is 1.25 x samples + 7,200 bytes,
// samples counted at the output rate (an input below 44,100 Hz is upsampled).
size_t mp3BufferSize(size_t frames, int inputSampleRate) {
    // Both divisions round up, so the bound is never too small. For 1,152 frames at 22,050 Hz the
    // output is 2,304 samples, and the buffer 2,304 + 576 + 7,200 = 10,080 bytes. A rate above the
    // output's is not scaled down, which only leaves spare room.
    const int output = ZKXAudioStreamRecorder::kOutputSampleRate;
    if (inputSampleRate > 0 && inputSampleRate < output)
        frames = (frames * output + inputSampleRate - 1) / inputSampleRate;
    return frames + (frames + 3) / 4 + 7200;
}

}  // namespace

ZKXAudioStreamRecorder::ZKXAudioStreamRecorder(const ZKXAudioStreamReader* reader,
                                               const std::string& directoryPath,
                                               const std::string& filenamePrefix)
    : fileName_(filenamePrefix + ".mp3"),
      filePath_(directoryPath + "/" + fileName_),
      inputSampleRate_(reader ? reader->sampleRate() : ZKXAudioStreamReader::kDefaultSampleRate) {
    encoder_ = lame::LameEncoder::create();
    if (!encoder_) throw std::bad_alloc();
    lame_set_in_samplerate(encoder_.get(), inputSampleRate_);
    lame_set_out_samplerate(encoder_.get(), kOutputSampleRate);
    lame_set_num_channels(encoder_.get(), kChannels);
    lame_set_VBR(encoder_.get(), vbr_mtrh);
    lame_init_params(encoder_.get());

    // Only a new file: never one that exists, nor where a link points.
    if (platform::isInsideFolder(filePath_, directoryPath)) file_.reset(platform::createNewFile(filePath_));
    if (!file_) {
        platform::log("%s", kUnableToOpenMessage);
        // The destructor does not run after a throw from here, so no closing tags are attempted;
        // the members release what they hold.
        throw ZKX::Exception(ZKX::ExceptionDomain::AudioStreamRecorder, kUnableToOpenFile,
                             kUnableToOpenMessage);
    }
    writeId3v2Tag();
}

// An exception must not leave a destructor, hence the catch. closeFile stands outside the try so
// that the file is closed in either case.
ZKXAudioStreamRecorder::~ZKXAudioStreamRecorder() {
    try {
        if (file_) finish();
    } catch (const std::bad_alloc&) {
        // The closing tags are lost; the frames written so far stay playable.
    }
    closeFile();
    encoder_.reset();
}

void ZKXAudioStreamRecorder::writeId3v2Tag() {
    // The first call has no buffer and only asks for the size. It is kept in a member because
    // writeLameTagFrame later needs it as the offset of the first MP3 frame; with no tag that
    // offset is 0.
    id3v2TagSize_ = lame_get_id3v2_tag(encoder_.get(), nullptr, 0);
    if (id3v2TagSize_ > 0) {
        std::vector<unsigned char> tag(id3v2TagSize_);
        const size_t size = lame_get_id3v2_tag(encoder_.get(), tag.data(), tag.size());
        if (!write(tag.data(), std::min(size, tag.size()))) return;
    }
    flushFile();
}

// Called by the reader for each block before it is queued. The output buffer only grows, so blocks
// of similar size reuse it; if it cannot grow, this block is missing from the file but the
// recording goes on.
void ZKXAudioStreamRecorder::encodeChunk(const ZKXAudioChunk* chunk) noexcept {
    if (!chunk || !file_ || chunk->byteCount == 0) return;
    const uint32_t frames = chunk->byteCount / kBytesPerFrame;
    try {
        const size_t needed = mp3BufferSize(frames, inputSampleRate_);
        if (mp3Buffer_.size() < needed) mp3Buffer_.resize(needed);
    } catch (const std::bad_alloc&) {
        return;
    }
    // LAME only reads the samples; its interface is not const-correct.
    auto* pcm = reinterpret_cast<short*>(chunk->data.get());
    const int bytes = lame_encode_buffer_interleaved(encoder_.get(), pcm, static_cast<int>(frames),
                                                     mp3Buffer_.data(), static_cast<int>(mp3Buffer_.size()));
    // Zero is normal: LAME collects samples until it has a whole frame to give. A negative result
    // is an error, and nothing is written.
    if (bytes > 0) write(mp3Buffer_.data(), static_cast<size_t>(bytes));
}

// The order matters. The encoder's last frames come first, the ID3v1 tag has to follow them at the
// very end of the file, and the LAME tag frame goes last because it seeks back to the start, after
// which nothing may be appended.
void ZKXAudioStreamRecorder::finish() {
    unsigned char flushed[kFlushBufferSize];
    const int bytes = lame_encode_flush(encoder_.get(), flushed, sizeof flushed);
    if (bytes <= 0) return;
    if (!write(flushed, static_cast<size_t>(bytes)) || !flushFile()) return;
    writeId3v1Tag();
    // A write error in the ID3v1 step has closed the file, and the seek needs an open one.
    if (file_) writeLameTagFrame();
}

void ZKXAudioStreamRecorder::writeId3v1Tag() {
    unsigned char tag[kId3v1BufferSize];
    const size_t size = lame_get_id3v1_tag(encoder_.get(), tag, sizeof tag);
    // A size above the buffer's is the size LAME would need, not data it has written, so the tag
    // is left out and the file continues without it.
    if (size > sizeof tag) {
        platform::log("Error writing ID3v1 tag: buffer too small: buffer size=%lu  ID3v1 size=%zu\n",
                      static_cast<unsigned long>(sizeof tag), size);
    } else if (size > 0 && !write(tag, size)) {
        return;
    }
    flushFile();
}

void ZKXAudioStreamRecorder::writeLameTagFrame() {
    std::vector<unsigned char> frame(kLameTagBufferSize);
    const size_t size = lame_get_lametag_frame(encoder_.get(), frame.data(), frame.size());
    if (size == 0) return;
    platform::logDebug("Writing LAME Tag...");
    if (size > frame.size()) {
        platform::log("Error writing LAME-tag frame: buffer too small: buffer size=%lu  frame size=%zu\n",
                      static_cast<unsigned long>(frame.size()), size);
        return;
    }
    // The frame replaces the placeholder LAME wrote as the first frame, just
    // after the ID3v2 tag.
    if (std::fseek(file_.get(), static_cast<long>(id3v2TagSize_), SEEK_SET) != 0) {
        platform::log("fatal error: can't update LAME-tag frame!\n");
        return;
    }
    if (!write(frame.data(), size)) return;
    platform::logDebug("done\n");
    flushFile();
}

bool ZKXAudioStreamRecorder::write(const void* bytes, size_t size) noexcept {
    if (!file_) return false;
    if (std::fwrite(bytes, 1, size, file_.get()) == size) return true;
    // errno is passed on at once, before logging or closing the file can change it.
    stopAfterWriteError(errno);
    return false;
}

bool ZKXAudioStreamRecorder::flushFile() noexcept {
    if (!file_) return false;
    if (std::fflush(file_.get()) == 0) return true;
    stopAfterWriteError(errno);
    return false;
}

void ZKXAudioStreamRecorder::closeFile() noexcept {
    // file_ gives up the handle before fclose, so the reset in stopAfterWriteError finds nothing
    // and the file is not closed twice.
    if (!file_) return;
    // Closing writes what the stream still buffers, so it can fail too.
    if (std::fclose(file_.release()) != 0) stopAfterWriteError(errno);
}

void ZKXAudioStreamRecorder::stopAfterWriteError(int error) noexcept {
    // Only the first failure is logged and acted on; the exchange makes later ones return at once.
    if (failed_.exchange(true)) return;
    platform::log("Recording stopped: cannot write %s: %s\n", filePath_.c_str(), std::strerror(error));
    file_.reset();
}
