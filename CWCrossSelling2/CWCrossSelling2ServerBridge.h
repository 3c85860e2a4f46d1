#pragma once
// What the library's manager needs of the ping transport (CWCrossSelling2ServerBridgeImp), and what
// the transport tells the manager back. Library queue only.

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "platform/Protocol.h"

class CWCrossSelling2Ping;

class CWCrossSelling2ServerBridgeDelegate : public platform::Protocol {
public:
    // The JSON value the service answered a ping with.
    virtual void receivedResponseFromServer(const nlohmann::json& answer) = 0;
};

class CWCrossSelling2ServerBridge {
public:
    virtual ~CWCrossSelling2ServerBridge() = default;

    // Keeps the ping until the service answers it and sends it; false (keeping nothing) for a ping
    // without attributes.
    virtual bool sendPing(std::shared_ptr<CWCrossSelling2Ping> ping) = 0;
    // Sends every pending ping that is not on its way already.
    virtual void executePendingPings() = 0;
    virtual std::shared_ptr<CWCrossSelling2ServerBridgeDelegate> delegate() const = 0;
};
