#pragma once
// One unit of the audio chain: a named stage with an input and an output
// stream format (element 0 of each scope), pulled by the unit connected after
// it. Rendering is a pull: a unit asked for N frames asks its source for N
// frames, processes them and answers them in its output format.
//
// Units work on interleaved linear PCM, signed 16-bit or 32-bit float. Each
// operation is checked like a call into the platform: a failure writes
// "Error: <text> (<status>)" to the console and answers its status.
//
// Threads: set-up (formats, initialize, connect, bypass) on the chain owner's
// thread before the output starts; render only on the render thread, which it
// never blocks (no locks, no allocation). Nothing throws from these
// operations; the derived units' constructors throw ZKXAudioUnitError.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioBuffer.h"
#include "platform/audio/AudioStatus.h"
#include "platform/audio/StreamFormat.h"

class ZKXGraphAU {
public:
    using Status = platform::audio::Status;
    using StreamFormat = platform::audio::StreamFormat;
    using AudioBuffer = platform::audio::AudioBuffer;

    enum class Scope { Global, Input, Output };

    explicit ZKXGraphAU(std::string name);
    virtual ~ZKXGraphAU();
    ZKXGraphAU(const ZKXGraphAU&) = delete;
    ZKXGraphAU& operator=(const ZKXGraphAU&) = delete;

    // Prepares the unit to render (its work buffers); failure text
    // "AudioUnitInitialize Failed: " and the name.
    virtual Status initialize();

    // Makes `destination` pull from this unit; only bus 0 exists. Failure text
    // "Unable to connect".
    Status connect(ZKXGraphAU& destination, uint32_t sourceOutputBus, uint32_t destinationInputBus);

    // The format of a scope's element 0; failure text "Unable to read asbd
    // from Audio Unit".
    std::optional<StreamFormat> getStreamFormat(Scope scope, uint32_t element) const;

    // Sets a scope's format (element 0), before initialize; failure text
    // "AudioUnitSetProperty failed".
    Status setStreamFormat(const StreamFormat& format, Scope scope);

    // Writes "BYPASS: <0|1>" to the console and sets the unit's bypass (only
    // effects have one); failure text "AudioUnitSetProperty failed".
    Status setBypass(uint8_t bypass);

    const std::string& name() const { return name_; }
    bool isInitialized() const { return initialized_; }
    // Element 0 of each scope, without the status check (render-safe).
    const StreamFormat& inputFormat() const { return input_; }
    const StreamFormat& outputFormat() const { return output_; }

    // Renders `frames` (at most kMaximumFramesPerSlice) frames in the output
    // format into `buffer`. Render thread only.
    Status render(uint32_t frames, AudioBuffer& buffer) noexcept;

protected:
    // Whether the unit takes `format` on `scope`; may adjust the other scope
    // (a unit whose output follows its input).
    virtual Status applyStreamFormat(Scope scope, const StreamFormat& format);
    // Whether this unit can pull from a source that renders `format`.
    virtual bool acceptsSource(const StreamFormat& format) const;
    virtual Status applyBypass(bool bypass);
    virtual Status process(uint32_t frames, AudioBuffer& out) noexcept = 0;

    // Renders the source's frames, in the source's output format, into the
    // unit's work buffer and answers it.
    Status pullSource(uint32_t frames, AudioBuffer& pulled) noexcept;
    // Pulls the source's frames and converts them from the unit's input
    // format into `out` in its output format.
    Status pullConverted(uint32_t frames, AudioBuffer& out) noexcept;
    // Allocates the work buffer for `bytesPerFrame` (owner's thread).
    void allocateWorkBuffer(uint32_t bytesPerFrame);

    // Converts interleaved samples between 16-bit and float of the same layout.
    static void convertSamples(const StreamFormat& from, const void* in, const StreamFormat& to, void* out,
                               uint32_t frames) noexcept;
    static bool isSupportedPCM(const StreamFormat& format) { return format.isInt16() || format.isFloat32(); }

    void setFormats(const StreamFormat& input, const StreamFormat& output) {
        input_ = input;
        output_ = output;
    }
    ZKXGraphAU* source() const { return source_; }
    void markInitialized() { initialized_ = true; }

private:
    std::string name_;
    StreamFormat input_;
    StreamFormat output_;
    ZKXGraphAU* source_ = nullptr;
    bool initialized_ = false;
    std::unique_ptr<uint8_t[]> work_;
    size_t workBytes_ = 0;
};
