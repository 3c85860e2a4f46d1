#pragma once
// The deep-link and messaging platform: its default options (the deep-link address scheme and the
// client identifier of the application's configuration), configure, dynamic links made from custom
// scheme addresses, universal links resolved through a completion (on the main queue), and the
// push-notification token handed to its messaging.
//
// The stand-in records every call and opens no connection; it knows only the links a test scripts.
// Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/sdk/Recorder.h"

namespace sdk {

struct DynamicLink {
    // Where the link leads.
    std::string url;
};

class DeepLinkPlatform {
public:
    using LinkCompletion =
        std::function<void(const std::optional<DynamicLink>& link, const std::string& error)>;

    virtual ~DeepLinkPlatform() = default;
    virtual void setDeepLinkUrlScheme(const std::string& scheme) = 0;
    virtual void configure() = 0;
    // The client identifier of the default application options.
    virtual std::string defaultClientId() const = 0;
    virtual std::optional<DynamicLink> dynamicLinkFromCustomSchemeUrl(const std::string& url) = 0;
    // Whether the platform takes the address; when it does, `completion` runs later with the link.
    virtual bool handleUniversalLink(const std::string& url, LinkCompletion completion) = 0;
    virtual void setApnsToken(const std::string& token) = 0;
};

class RecordingDeepLinkPlatform final : public DeepLinkPlatform {
public:
    RecordingDeepLinkPlatform(std::shared_ptr<CallLog> log, std::string clientId)
        : recorder_("deep_links", std::move(log)), clientId_(std::move(clientId)) {}

    // `url` (a custom-scheme or universal link) leads to `target`.
    void scriptLink(const std::string& url, std::string target) { links_[url] = std::move(target); }

    void setDeepLinkUrlScheme(const std::string& scheme) override;
    void configure() override { recorder_.record("configure"); }
    std::string defaultClientId() const override { return clientId_; }
    std::optional<DynamicLink> dynamicLinkFromCustomSchemeUrl(const std::string& url) override;
    bool handleUniversalLink(const std::string& url, LinkCompletion completion) override;
    void setApnsToken(const std::string& token) override {
        recorder_.record("setApnsToken", {{"token", token}});
    }

private:
    std::optional<DynamicLink> find(const std::string& url) const;

    Recorder recorder_;
    std::string clientId_;
    std::map<std::string, std::string> links_;
};

}  // namespace sdk
