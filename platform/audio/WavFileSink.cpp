/*
 * Streams 16-bit samples into a WAV file while a Pacer holds the writer to playing speed. The
 * sizes in the header are unknown until the end, so openDevice writes a header for zero bytes,
 * writeDevice appends samples and counts them in dataBytes_, and closeDevice rewrites the header
 * with the total. The render thread has ended by the time closeDevice runs, so the count needs no
 * lock.
 */
#include "platform/audio/WavFileSink.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace platform::audio {

namespace {

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Lowest byte first, whatever the host's order: 44100 (0xAC44) is stored as 44 AC 00 00.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool hostIsLittleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

}  // namespace

WavFileSink::WavFileSink(std::filesystem::path path) : path_(std::move(path)) {}

WavFileSink::~WavFileSink() {
    stop();
}

bool WavFileSink::openDevice(const StreamFormat& format, std::string& error) {
    file_.reset(std::fopen(path_.c_str(), "wb"));
    if (!file_) {
        error = path_.string() + ": " + std::strerror(errno);
        return false;
    }
    format_ = format;
    dataBytes_ = 0;
    if (!writeHeader(0)) {
        error = path_.string() + ": cannot write";
        // The base class does not call closeDevice after a failed open, so the file is released
        // here.
        file_.reset();
        return false;
    }
    pacer_.begin(format.sampleRate);
    return true;
}

bool WavFileSink::writeDevice(const int16_t* samples, uint32_t frames) noexcept {
    const size_t count = static_cast<size_t>(frames) * format_.channelsPerFrame;
    bool written = true;
    if (hostIsLittleEndian()) {
        written = std::fwrite(samples, sizeof(int16_t), count, file_.get()) == count;
    } else {
        for (size_t i = 0; i < count && written; ++i) {
            uint8_t le[2];
            put16(le, static_cast<uint16_t>(samples[i]));
            written = std::fwrite(le, 1, 2, file_.get()) == 2;
        }
    }
    // Only a block written in full counts; 1024 stereo frames add 4096 bytes.
    if (written) dataBytes_ += count * sizeof(int16_t);
    pacer_.wait(frames);
    return written;
}

void WavFileSink::closeDevice() noexcept {
    if (!file_) return;
    // Leaves room for the 36 that writeHeader adds, so the 32-bit RIFF size cannot wrap on a very
    // long recording.
    const uint64_t limit = std::numeric_limits<uint32_t>::max() - 36;
    writeHeader(static_cast<uint32_t>(dataBytes_ < limit ? dataBytes_ : limit));
    file_.reset();
}

void WavFileSink::interruptDevice() noexcept {
    pacer_.interrupt();
}

bool WavFileSink::writeHeader(uint32_t dataBytes) noexcept {
    std::array<uint8_t, 44> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, so 176400 bytes of samples give
    // 176436.
    put32(&h[4], 36 + dataBytes);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    put32(&h[16], 16);
    put16(&h[20], 1);  // integer PCM
    put16(&h[22], static_cast<uint16_t>(format_.channelsPerFrame));
    put32(&h[24], static_cast<uint32_t>(format_.sampleRate));
    put32(&h[28], static_cast<uint32_t>(format_.sampleRate) * format_.bytesPerFrame);
    put16(&h[32], static_cast<uint16_t>(format_.bytesPerFrame));
    put16(&h[34], 16);
    std::memcpy(&h[36], "data", 4);
    put32(&h[40], dataBytes);
    if (std::fseek(file_.get(), 0, SEEK_SET) != 0) return false;
    bool ok = std::fwrite(h.data(), 1, h.size(), file_.get()) == h.size();
    // Back to the end, so that the samples that follow land after the header and not over it.
    std::fseek(file_.get(), 0, SEEK_END);
    return ok;
}

}  // namespace platform::audio
