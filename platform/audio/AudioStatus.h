#pragma once
// Result codes of the audio layer (the platform's audio-unit interface and our
// chain built on it). 0 is success; every other code is four printable
// characters packed most significant first, so that a log line can show it as
// text. Header only; nothing here throws.

#include <cstdint>

namespace platform::audio {

using Status = int32_t;

constexpr Status fourCharCode(const char (&code)[5]) {
    return static_cast<Status>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                               static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

constexpr Status kNoError = 0;
// A parameter value outside its range (a volume outside 0..1, for one).
constexpr Status kInvalidParameterValue = fourCharCode("parm");
// A property that the unit does not have (bypass on a unit that is no effect).
constexpr Status kInvalidProperty = fourCharCode("prop");
// A bus other than 0.
constexpr Status kInvalidElement = fourCharCode("elem");
// A stream format that the unit cannot take, or two formats that do not match.
constexpr Status kFormatNotSupported = fourCharCode("fmt?");
// A render request on a unit that was not initialised, or has nothing to pull from.
constexpr Status kUninitialized = fourCharCode("init");
// A render request for more frames than a slice may hold.
constexpr Status kTooManyFramesToProcess = fourCharCode("many");
// The output could not start its render thread.
constexpr Status kCannotStart = fourCharCode("strt");
// The operation is not allowed while the output runs.
constexpr Status kCannotDoInCurrentContext = fourCharCode("busy");

}  // namespace platform::audio
