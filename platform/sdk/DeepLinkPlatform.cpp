/*
 * Answers deep links from a table of known addresses and records each lookup with its outcome.
 */
#include "platform/sdk/DeepLinkPlatform.h"

#include "platform/runloop/Queue.h"

namespace sdk {

void RecordingDeepLinkPlatform::setDeepLinkUrlScheme(const std::string& scheme) {
    recorder_.record("setDeepLinkUrlScheme", {{"scheme", scheme}});
}

// The address must match a key of the table exactly; nothing is normalised first.
std::optional<DynamicLink> RecordingDeepLinkPlatform::find(const std::string& url) const {
    auto found = links_.find(url);
    if (found == links_.end()) return std::nullopt;
    return DynamicLink{found->second};
}

std::optional<DynamicLink> RecordingDeepLinkPlatform::dynamicLinkFromCustomSchemeUrl(const std::string& url) {
    auto link = find(url);
    recorder_.record("dynamicLinkFromCustomSchemeUrl", {{"url", url}, {"found", link.has_value()}});
    return link;
}

bool RecordingDeepLinkPlatform::handleUniversalLink(const std::string& url, LinkCompletion completion) {
    auto link = find(url);
    recorder_.record("handleUniversalLink", {{"url", url}, {"handled", link.has_value()}});
    if (!link) return false;
    // The completion is queued on the main queue with its own copy of the link, and gets an empty
    // second argument. For an unknown address it is not called; false is the only answer.
    if (completion) platform::Queue::main().async([completion, link] { completion(link, ""); });
    return true;
}

}  // namespace sdk
