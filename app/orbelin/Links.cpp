/*
 * Turns the command line into one request on the control socket and the reply into an exit code.
 * The arguments are checked before anything is sent, so a refused value never reaches an instance.
 * When there is no socket path or no instance answers, startInstance runs the UI in this same
 * process, and its result becomes the exit code.
 */
#include "app/orbelin/Links.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/launch/DesktopLinks.h"
#include "app/orbelin/Ui.h"
#include "platform/localsocket/ControlSocket.h"

namespace orbelin {

namespace {

constexpr const char* kLinksUsage = "usage: orbelin --open [URL]\n       orbelin --shortcut TYPE\n";

int linksUsageError(const std::string& message) {
    std::cerr << "orbelin: " << message << '\n' << kLinksUsage;
    return 2;
}

// An instance served to the browser, with `launch` (--open URL, --shortcut TYPE, or nothing).
int startInstance(const std::vector<std::string>& launch) {
    std::vector<std::string> words = {"--serve", "--device", "auto", "--open-browser"};
    words.insert(words.end(), launch.begin(), launch.end());
    std::vector<char*> arguments;
    // The pointers refer into words, which must therefore be complete before this loop and outlive
    // runUi. With --open URL, words holds 6 entries and arguments 7, as the closing null is not
    // counted in argc.
    for (auto& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    return runUi(static_cast<int>(words.size()), arguments.data());
}

}  // namespace

int runLinks(int argc, char** argv) {
    // argv[0] is the option itself, not the program's name; with no arguments the empty option
    // ends in the usage error below.
    const std::string_view option = argc > 0 ? argv[0] : "";
    if (option == "--open" && argc == 1) {
        const auto path = platform::ControlSocket::defaultPath();
        // Any status but NoInstance counts as running, even Failed, so no second instance is
        // started here.
        if (path &&
            platform::ControlSocket::send(*path, {platform::ControlSocket::Request::Kind::Open, ""}).status !=
                platform::ControlSocket::Outcome::Status::NoInstance) {
            std::cerr << "orbelin: an instance runs already\n";
            return 0;
        }
        return startInstance({});
    }
    if ((option != "--open" && option != "--shortcut") || argc != 2)
        return linksUsageError("--open takes one link and --shortcut one shortcut type");
    const std::string value = argv[1];
    std::string why;
    const bool isLink = option == "--open";
    // delivery serves only as the check; the socket and a new instance both get value as typed.
    const auto delivery =
        isLink ? app::DesktopLinks::link(value, &why) : app::DesktopLinks::shortcut(value, &why);
    if (!delivery) return linksUsageError(std::string(option) + ": " + why);

    const auto path = platform::ControlSocket::defaultPath();
    if (!path) return startInstance({std::string(option), value});
    const auto outcome =
        platform::ControlSocket::send(*path, {isLink ? platform::ControlSocket::Request::Kind::Open
                                                     : platform::ControlSocket::Request::Kind::Shortcut,
                                              value});
    switch (outcome.status) {
        case platform::ControlSocket::Outcome::Status::NoInstance:
            return startInstance({std::string(option), value});
        case platform::ControlSocket::Outcome::Status::Failed:
            std::cerr << "orbelin: cannot reach the running instance: " << outcome.why << '\n';
            return 1;
        case platform::ControlSocket::Outcome::Status::Answered:
            break;
    }
    // Only an answered request gets here, and an answer alone is not success: the instance must
    // also have handled it.
    if (outcome.answer.handled) return 0;
    std::cerr << "orbelin: the running instance did not take the " << (isLink ? "link" : "shortcut");
    if (!outcome.answer.error.empty()) std::cerr << ": " << outcome.answer.error;
    std::cerr << '\n';
    return 1;
}

}  // namespace orbelin
