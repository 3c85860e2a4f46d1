#pragma once
// The part every SDK stand-in shares: its SDK name and the call log it records into.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/sdk/CallLog.h"

namespace sdk {

class Recorder {
public:
    Recorder(std::string sdk, std::shared_ptr<CallLog> log) : sdk_(std::move(sdk)), log_(std::move(log)) {}

    const std::shared_ptr<CallLog>& log() const { return log_; }
    void record(std::string_view name, nlohmann::json arguments = nlohmann::json::object()) const {
        log_->record(sdk_, name, std::move(arguments));
    }

private:
    std::string sdk_;
    std::shared_ptr<CallLog> log_;
};

}  // namespace sdk
