#pragma once
// What the library's manager needs of the in-app message manager, and what that manager tells it
// back: the seam where the server-driven messages join the library. Library queue only.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/Protocol.h"

class CWCrossSelling2ActionManagerDelegate : public platform::Protocol {
public:
    // A message finished with a button (none when the button has no identifier): the tracking ping.
    virtual void actionDidFinishWithType(int type, const nlohmann::json& identifier,
                                         const std::optional<std::string>& button, int triggerType) = 0;
};

class CWCrossSelling2ActionManager {
public:
    virtual ~CWCrossSelling2ActionManager() = default;

    // Takes the messages of a successful answer ("rm", then "iams" or "iam").
    virtual void parseActionsFromServerResponse(const nlohmann::json& answer) = 0;
    // Shows or schedules the first pending message (each start of the library).
    virtual void start() = 0;
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual std::shared_ptr<CWCrossSelling2ActionManagerDelegate> delegate() const = 0;
};
