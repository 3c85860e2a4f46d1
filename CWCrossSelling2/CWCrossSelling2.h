#pragma once
// The cross-selling library as the application sees it: class operations only.
//
// Threads: any thread. Nothing here throws but std::bad_alloc.

#include <optional>
#include <string>

class CWCrossSelling2 {
public:
    CWCrossSelling2() = delete;

    // Logging, off at process start (CWCrossSelling2Log.h).
    static void setLogEnabled(bool enabled) noexcept;
    static bool isLogEnabled() noexcept;
    // "[CWCS] Version 5.3.0 ..." while logging is on.
    static void logHelloMessage();

    // The device identifier this installation sends as "u"; none when none could be made.
    static std::optional<std::string> sharedDeviceIdentifier();
};
