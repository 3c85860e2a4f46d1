#pragma once
// Hands addresses to the desktop (xdg-open), in place of the platform's open-URL service: mail
// links, web pages, the store's pages. Only addresses whose scheme is on the allow-list are opened
// (by default https, http and mailto; the configuration's "open_url_schemes" replaces the list, so a
// deployment adds its store's scheme there). The address is checked (no blanks, control or non-ASCII
// characters) and passed as the one argument of xdg-open, started with posix_spawnp: never through a
// shell, so no address can run a command. When nothing on the desktop opens an allowed address
// (xdg-open cannot start, or ends in failure: no application for it), the person is told so in an
// alert naming where it leads (a mail link's recipients, else the address), as the phone's system
// says that it has no application for an address.
//
// In dry-run mode nothing is started: the argument vector is only recorded, for tests and for
// `ui-demo --open-url ... --dry-run`. Every vector handed out is kept in opened().
//
// Main thread only (as the application's openURL). Nothing throws but std::bad_alloc.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SharedInstance.h"

namespace platform {

class UrlOpener {
public:
    enum class Mode { Launch, DryRun };

    struct Outcome {
        bool opened = false;
        // The argument vector of xdg-open when the address was allowed.
        std::vector<std::string> arguments;
        // Why the address was refused ("the address is malformed", "the scheme ftp may not be
        // opened") or could not be opened.
        std::string reason;
    };

    explicit UrlOpener(std::vector<std::string> allowedSchemes = defaultSchemes(), Mode mode = Mode::Launch);

    // The process's opener, with the configured allow-list.
    static std::shared_ptr<UrlOpener> shared();
    using ScopedSharedForTesting = SharedInstance<UrlOpener>::ScopedReplacement;

    // https, http, mailto, or the configuration's "open_url_schemes" when it is a list of texts.
    static std::vector<std::string> defaultSchemes();

    // The lower-case scheme of `url` ("https" of "HTTPS://x"); none when it has no valid one.
    static std::optional<std::string> schemeOf(std::string_view url);

    bool canOpen(std::string_view url) const;
    Outcome open(std::string_view url);

    const std::vector<std::vector<std::string>>& opened() const { return opened_; }

private:
    std::vector<std::string> allowedSchemes_;
    Mode mode_;
    std::vector<std::vector<std::string>> opened_;
};

}  // namespace platform
