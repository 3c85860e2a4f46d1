#pragma once
// Runs a user interface the two ways its programs offer (ui-demo's scenes, the application):
// headless on a virtual clock that starts at the real date and time, driven by a script of commands
// (platform/ui/runtime/Script.h), or served
// to a browser by the web renderer on the real clock until Ctrl-C or SIGTERM (which run the
// termination path of a running application first). The options both
// programs share are parsed here:
//
//   --headless [--script 'CMD; CMD; ...']
//   --serve [--ui-port N] [--print-url] [--open-browser [--dry-run]]
//   --device phone|tablet|auto   (auto: the idiom of the first browser window; needs --serve)
//   --screen WxH
//   --toolbar                    (served: the page's developer toolbar)
//   --verbose                    (the trace lines too, as ZKX_LOG=debug)
//
// --print-url prints the page's address (with its token) on standard output; --open-browser hands
// the browser a 0600 redirect file instead (the token stays off every command line), and with
// --dry-run prints xdg-open's argument vector as a JSON array instead of starting it.
//
// A served application fills the browser window it is given: the screen takes the window's size (a
// phone or a tablet keeps its idiom; auto takes it from the window). With --toolbar the page shows a
// developer's toolbar beside the device (lifecycle, links, shortcuts, remote control and the
// program's log, if it has one) and a phone or a tablet keeps its screen, as --screen does too.
//
// Main thread only. Errors of a run are written to standard error with the program's name.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/app/Device.h"
#include "platform/ui/runtime/Runtime.h"
#include "platform/ui/runtime/Script.h"
#include "platform/web/Renderer.h"

namespace uirunner {

struct Options {
    bool headless = false;
    bool serve = false;
    std::string script;
    bool tablet = false;
    bool autoDevice = false;
    std::optional<ui::Size> screen;
    int port = 0;
    bool printUrl = false;
    bool openBrowser = false;
    bool dryRun = false;
    // The page's developer toolbar; a program may turn it on before parsing.
    bool toolbar = false;

    // Takes argv[i] (and its value, moving i past it) when it is one of the options above; answers
    // false for any other argument. Throws std::invalid_argument with the usage message of a bad value.
    bool parse(int argc, char** argv, int& i);
    // The message of a combination that cannot run ("one of --headless and --serve"), or none.
    std::optional<std::string> problem() const;

    ui::Device device() const;
};

// Builds the interface into the run; the script driver is there for values the interface
// registers for `print`.
using Build = std::function<void(ui::Runtime& runtime, ui::Script& script)>;

// The entries of a program's log, oldest first, which a served page's toolbar shows.
using Log = std::function<std::vector<std::string>()>;

// Runs `build` as `options` say and answers the exit status: 0, or 1 after an error, which goes to
// standard error after "PROGRAM: ".
int run(const Options& options, const Build& build, std::string_view program, Log log = nullptr);

}  // namespace uirunner
