/*
 * Checks an address for form and scheme, records the argument vector and, in launch mode, starts
 * the desktop's program with it. A start error returns to open() at once, while a failing exit
 * code is seen later by a detached thread and passed to the main queue; both end in
 * tellNotOpened(). So in launch mode an opened outcome means that the program started, not that
 * the address was shown.
 */
#include "platform/services/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/Log.h"
#include "platform/config/AppConfiguration.h"
#include "platform/runloop/Queue.h"
#include "platform/text/Text.h"
#include "platform/text/URL.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/resources/Localization.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kProgram = "xdg-open";

// Tells the person that nothing on this computer opened `url`, naming where it leads: the recipients
// of a mail link, else the address itself.
void tellNotOpened(const std::string& url) {
    std::string message;
    if (UrlOpener::schemeOf(url) == "mailto") {
        // The prefix has the same length in any letter case, so "MAILTO:a%40b?subject=c" leaves
        // "a%40b?subject=c", and the recipients become "a@b".
        const std::string_view rest = std::string_view(url).substr(std::strlen("mailto:"));
        const std::string recipients = percentDecoded(rest.substr(0, rest.find('?')));
        message = recipients.empty()
                      ? ui::L("No mail application could open the message.")
                      : ui::L("No mail application could open the message. Write to %@.", {recipients});
    } else {
        message = ui::L("Nothing on this computer could open %@.", {url});
    }
    std::make_shared<ui::AlertView>("", message, platform::WeakDelegate<ui::AlertViewDelegate>(), ui::L("Ok"))
        ->show();
}

// Starts the program and reaps it on a thread of its own, so no child is left a zombie; answers the
// error text when it could not start. A program that ends in failure had nothing open the address
// (xdg-open: no tool or no application for it, or the one it ran failed): the person hears of it.
std::optional<std::string> spawn(const std::vector<std::string>& arguments) {
    // These pointers borrow the texts in `arguments`, which must stay unchanged until the spawn
    // call returns; the list has to end in a null pointer.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets an empty standard input, so it cannot read from the terminal this process may
    // run in.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // Searches PATH for the program and returns the error number itself instead of setting errno.
    const int error = posix_spawnp(&pid, kProgram, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return std::string(std::strerror(error));
    // The thread outlives this call, so it holds its own copy of the address, which must be the
    // last argument.
    std::thread([pid, url = arguments.back()] {
        int status = 0;
        // A signal can interrupt the wait before the child has ended; giving up then would leave
        // it unreaped.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Only an exit with a nonzero code counts as failure; a child ended by a signal raises no
        // alert.
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            log("UrlOpener: %s found nothing to open an address with scheme %s (status %d)", kProgram,
                UrlOpener::schemeOf(url).value_or("(none)").c_str(), WEXITSTATUS(status));
            // The alert belongs to the main thread, not to this waiting one.
            Queue::main().async([url] { tellNotOpened(url); });
        }
    }).detach();
    return std::nullopt;
}

}  // namespace

UrlOpener::UrlOpener(std::vector<std::string> allowedSchemes, Mode mode)
    : allowedSchemes_(std::move(allowedSchemes)), mode_(mode) {
    // schemeOf() answers in lower case and canOpen() compares exactly, so the list is lowered once
    // here.
    for (auto& scheme : allowedSchemes_) scheme = asciiLowercased(scheme);
}

std::shared_ptr<UrlOpener> UrlOpener::shared() {
    return SharedInstance<UrlOpener>::get([] { return std::make_shared<UrlOpener>(); });
}

std::vector<std::string> UrlOpener::defaultSchemes() {
    auto configured = AppConfiguration::value("open_url_schemes");
    // One entry that is not a text discards the whole configured list in favour of the default. An
    // empty list passes the test and allows no scheme.
    if (configured.is_array() && std::all_of(configured.begin(), configured.end(),
                                             [](const auto& entry) { return entry.is_string(); })) {
        return configured.get<std::vector<std::string>>();
    }
    return {"https", "http", "mailto"};
}

// The part before the first colon must start with a letter: "x", ":x" and "1a:b" have no scheme,
// nor has "a/b:c", because of its slash.
std::optional<std::string> UrlOpener::schemeOf(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        // std::isalpha and std::isdigit are undefined for negative values, which a plain char may
        // hold.
        const auto c = static_cast<unsigned char>(url[i]);
        const bool valid =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!valid) return std::nullopt;
        scheme += asciiLower(static_cast<char>(c));
    }
    return scheme;
}

bool UrlOpener::canOpen(std::string_view url) const {
    auto scheme = schemeOf(url);
    return scheme && URL::URLWithString(std::string(url)) &&
           std::find(allowedSchemes_.begin(), allowedSchemes_.end(), *scheme) != allowedSchemes_.end();
}

UrlOpener::Outcome UrlOpener::open(std::string_view url) {
    Outcome outcome;
    // A malformed address is refused as such, whatever scheme it starts with.
    const auto scheme = schemeOf(url);
    // canOpen() would refuse these as well, but testing first gives the right reason and
    // guarantees a scheme for the messages below.
    if (!scheme || !URL::URLWithString(std::string(url))) {
        outcome.reason = "the address is malformed";
        log("UrlOpener: refused a malformed address");
        return outcome;
    }
    if (!canOpen(url)) {
        outcome.reason = "the scheme " + *scheme + " may not be opened";
        log("UrlOpener: refused an address with scheme %s", scheme->c_str());
        return outcome;
    }
    outcome.arguments = {kProgram, std::string(url)};
    // Recorded before the start, so opened() also lists an address whose program could not be
    // started.
    opened_.push_back(outcome.arguments);
    if (mode_ == Mode::DryRun) {
        outcome.opened = true;
        return outcome;
    }
    if (auto error = spawn(outcome.arguments)) {
        outcome.reason = "cannot start xdg-open: " + *error;
        log("UrlOpener: %s", outcome.reason.c_str());
        // Covers only a failed start; a failing exit is reported by the thread in spawn(), so the
        // person is told once.
        tellNotOpened(std::string(url));
        return outcome;
    }
    outcome.opened = true;
    return outcome;
}

}  // namespace platform
