#pragma once
// The cross-selling library's log. A line exists only while logging is on: it starts with the
// function, file and line that wrote it ("startConnectionWithPing [CWCrossSelling2ServerBridgeImp.cpp:88] "),
// every "%20" in it becomes a blank, it is posted on the default notification centre as
// "CWCS_ON_LOG_EVENT" with the user information {"message": line}, and then written to the console's
// trace (platform::logDebug: shown only when the trace is asked for).
//
//     CWCS_LOG("Did receive response status code %ld", status);
//
// Callers never pass the push token, the service's cookie text or the device identifier in the
// clear. Thread-safe: any thread may log and switch logging. Throws only std::bad_alloc.

#define CWCS_LOG(...) CWCrossSelling2Log::write(__func__, __FILE__, __LINE__, __VA_ARGS__)

class CWCrossSelling2Log {
public:
    static constexpr const char* kLogEventNotification = "CWCS_ON_LOG_EVENT";

    // Off at process start.
    static void setEnabled(bool enabled) noexcept;
    static bool isEnabled() noexcept;

    // Writes one line when logging is on; use CWCS_LOG, which fills in where it is written from.
    static void write(const char* function, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
};
