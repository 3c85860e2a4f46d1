#pragma once
// The crash-reporting service, started once at launch. The stand-in records the start and reports
// nothing anywhere. Main thread only.

#include "platform/sdk/Recorder.h"

namespace sdk {

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void start() = 0;
};

class RecordingCrashReporter final : public CrashReporter {
public:
    explicit RecordingCrashReporter(std::shared_ptr<CallLog> log)
        : recorder_("crash_reporter", std::move(log)) {}
    void start() override { recorder_.record("start"); }

private:
    Recorder recorder_;
};

}  // namespace sdk
