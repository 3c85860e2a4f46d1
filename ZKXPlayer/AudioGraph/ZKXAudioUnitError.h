#pragma once
// The status check of every call into the audio units, and the error that a
// chain which cannot be built throws. A failing call is written to the console
// as "Error: <operation> (<status>)", the status shown as its four characters
// between single quotes when they are all printable, else as a number.
// Thread-safe; check() and statusText() do not throw.

#include <stdexcept>
#include <string>

#include "platform/audio/AudioStatus.h"

class ZKXAudioUnitError : public std::runtime_error {
public:
    ZKXAudioUnitError(const std::string& operation, platform::audio::Status status);

    platform::audio::Status status() const noexcept { return status_; }

    // True for success; otherwise writes the console line and answers false.
    static bool check(platform::audio::Status status, const char* operation) noexcept;

    // "'fmt?'" or "-50".
    static std::string statusText(platform::audio::Status status);

private:
    platform::audio::Status status_;
};
