#pragma once
// What an HTTPRequest tells its delegate. Every operation is optional: a
// delegate overrides the ones it implements and names them, by the selector
// texts below, in respondsToSelector(). Called on the main queue.
//
// The operations are named after all the labels of their selectors, since
// several selectors share the first one and their parameter types.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ads/HTTPAuthenticationChallenge.h"
#include "ads/HTTPURLResponse.h"
#include "platform/Error.h"
#include "platform/Protocol.h"
#include "platform/text/URL.h"

class HTTPRequest;

class HTTPRequestDelegate : public platform::Protocol {
public:
    // "request:initialized:": the request was started for `url`.
    virtual void requestInitialized(HTTPRequest& request, const platform::URL& url) {}
    // "request:connected:": the head of the answer arrived.
    virtual void requestConnected(HTTPRequest& request, const HTTPURLResponse& response) {}
    // "request:failed:": the request ended without an answer, with the error when there is one.
    virtual void requestFailed(HTTPRequest& request, const std::optional<platform::Error>& error) {}
    // "request:receivedData:": the whole answer, whatever its status.
    virtual void requestReceivedData(HTTPRequest& request, const std::string& data) {}
    // "request:fileDownloaded:": the answer was written whole to `path`.
    virtual void requestFileDownloaded(HTTPRequest& request, const std::filesystem::path& path) {}
    // "request:receivedChallenge:": the delegate answers the challenge itself.
    virtual void requestReceivedChallenge(HTTPRequest& request,
                                          const std::shared_ptr<HTTPAuthenticationChallenge>& challenge) {}
    // "request:authenticationFailed:": the server refused the credential offered.
    virtual void requestAuthenticationFailed(HTTPRequest& request,
                                             const std::shared_ptr<HTTPAuthenticationChallenge>& challenge) {}
    // "request:received:total:": bytes of the answer so far, and the announced total (-1: unknown).
    virtual void requestReceivedTotal(HTTPRequest& request, std::int64_t received, std::int64_t total) {}
    // "request:sent:total:": bytes of the body sent so far, and the body's length.
    virtual void requestSentTotal(HTTPRequest& request, std::int64_t sent, std::int64_t total) {}
};
