/*
 * Declares the conversion calls as an interface and implements them by passing their arguments to
 * a recorder.
 */
#pragma once
// The advertising conversion tracker: automated usage reporting and one reported conversion. The
// stand-in records both. Main thread only.

#include <string>

#include "platform/sdk/Recorder.h"

namespace sdk {

class ConversionTracker {
public:
    virtual ~ConversionTracker() = default;
    virtual void enableAutomatedUsageReporting(const std::string& conversionId) = 0;
    // The first three arguments are all strings, so a call that mixes up their order still
    // compiles.
    virtual void reportConversion(const std::string& conversionId, const std::string& label,
                                  const std::string& value, bool repeatable) = 0;
};

class RecordingConversionTracker final : public ConversionTracker {
public:
    // The log is held by shared pointer, so other recorders can write to the same one.
    explicit RecordingConversionTracker(std::shared_ptr<CallLog> log)
        : recorder_("conversion", std::move(log)) {}
    void enableAutomatedUsageReporting(const std::string& conversionId) override {
        recorder_.record("enableAutomatedUsageReporting", {{"conversion_id", conversionId}});
    }
    void reportConversion(const std::string& conversionId, const std::string& label, const std::string& value,
                          bool repeatable) override {
        // `repeatable` is only recorded. Nothing is remembered between calls, so reporting the
        // same conversion twice with false makes two records.
        recorder_.record("reportConversion", {{"conversion_id", conversionId},
                                              {"label", label},
                                              {"value", value},
                                              {"repeatable", repeatable}});
    }

private:
    Recorder recorder_;
};

}  // namespace sdk
