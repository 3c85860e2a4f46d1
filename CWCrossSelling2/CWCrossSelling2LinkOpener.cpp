/*
 * Decides whether an address from a message may be opened, and passes allowed ones to the
 * application. canOpen() and open() share the test in allowed(), so a link that is listed and a
 * link that is followed are judged by the same rule. Without application services both answer
 * false.
 */
#include "CWCrossSelling2/CWCrossSelling2LinkOpener.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "CWCrossSelling2/CWCrossSelling2ApplicationServices.h"
#include "CWCrossSelling2/CWCrossSelling2Log.h"
#include "CWCrossSelling2/CWCrossSelling2Manager.h"
#include "platform/runloop/Queue.h"
#include "platform/services/UrlOpener.h"
#include "platform/text/URL.h"

namespace {

// The lower-case scheme of an address without blanks, controls or non-ASCII bytes.
std::optional<std::string> wellFormedScheme(const std::string& url) {
    auto scheme = platform::UrlOpener::schemeOf(url);
    return scheme && platform::URL::URLWithString(url) ? scheme : std::nullopt;
}

bool allowed(const std::string& url, const CWCrossSelling2ApplicationServices& services) {
    if (CWCrossSelling2LinkOpener::isWebAddress(url)) return true;
    const auto scheme = wellFormedScheme(url);
    // An http or https address that gets here has no host; it is refused even if the application
    // lists those schemes as its own.
    if (!scheme || *scheme == "http" || *scheme == "https") return false;
    // The match is exact and the scheme is in lower case, so the application must list its schemes
    // in lower case too.
    const auto own = services.applicationURLSchemes();
    return std::find(own.begin(), own.end(), *scheme) != own.end();
}

}  // namespace

bool CWCrossSelling2LinkOpener::isWebAddress(const std::string& url) {
    const auto scheme = wellFormedScheme(url);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return false;
    // "//" and a host after the scheme.
    const std::string_view rest = std::string_view(url).substr(scheme->size() + 1);
    // The size test comes first because rest[2] is read after it. With three slashes after the
    // colon rest[2] is "/", which means an empty host.
    return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/' && rest[2] != '?' && rest[2] != '#';
}

bool CWCrossSelling2LinkOpener::canOpen(const std::string& url) {
    const auto services = CWCrossSelling2Manager::sharedInstance()->applicationServices();
    return services && allowed(url, *services);
}

bool CWCrossSelling2LinkOpener::open(const std::string& url) {
    const auto services = CWCrossSelling2Manager::sharedInstance()->applicationServices();
    if (!services) {
        CWCS_LOG("No application to open a message's address");
        return false;
    }
    if (!allowed(url, *services)) {
        CWCS_LOG("Refused a message's address with the scheme %s",
                 platform::UrlOpener::schemeOf(url).value_or("(none)").c_str());
        return false;
    }
    // Queued even when called on the main thread, so true means handed over, not yet opened. The
    // block holds its own copies of `services` and `url`.
    platform::Queue::main().async([services, url] { services->openURL(url); });
    return true;
}
