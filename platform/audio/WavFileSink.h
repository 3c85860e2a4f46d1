#pragma once
// A sink that writes what it plays to a WAV file (RIFF, 16-bit PCM), at the
// pace of a sound card, so that a tool records exactly what a listener would
// hear. Each start truncates the file; stop writes the final sizes. Thread
// rules as in AudioSink; nothing throws (a file that cannot be created makes
// start() fail).

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/audio/RenderThreadSink.h"

namespace platform::audio {

class WavFileSink final : public RenderThreadSink {
public:
    explicit WavFileSink(std::filesystem::path path);
    ~WavFileSink() override;
    std::string name() const override { return "wav"; }

protected:
    bool openDevice(const StreamFormat& format, std::string& error) override;
    bool writeDevice(const int16_t* samples, uint32_t frames) noexcept override;
    void closeDevice() noexcept override;
    void interruptDevice() noexcept override;

private:
    struct FileCloser {
        void operator()(std::FILE* file) const noexcept { std::fclose(file); }
    };

    bool writeHeader(uint32_t dataBytes) noexcept;

    std::filesystem::path path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    StreamFormat format_;
    uint64_t dataBytes_ = 0;
    Pacer pacer_;
};

}  // namespace platform::audio
