/*
 * Turns the arguments of `orbelin ui` into one run of the application and returns the process's
 * exit code. The options are read first, and nothing shared is touched until they have all been
 * accepted. Then the shared services (audio sink, call log, network state, location) are put in
 * place and the scenes registered, because the application started later looks them up. The setup
 * callback given to uirunner::run adds the script commands, starts the application and shows what
 * was asked for. The control socket's handler and `links.await` meet in one shared report string.
 * What a served run installed is taken down after the run.
 */
#include "app/orbelin/Ui.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CWCrossSelling2/CWCrossSelling2ActionFactory.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ads/InterstitialAdapter.h"
#include "app/AppScenes.h"
#include "app/gallery/ListRowsGalleryViewController.h"
#include "app/gallery/ViewKitGalleryViewController.h"
#include "app/launch/DesktopLinks.h"
#include "app/launch/ZKIAppDelegate.h"
#include "app/launch/ZKIApplication.h"
#include "app/orbelin/DebugActions.h"
#include "app/player/ZKIGlobalPlayerViewController_iPad.h"
#include "platform/SharedInstance.h"
#include "platform/linux/DesktopMediaControls.h"
#include "platform/linux/DesktopNotifications.h"
#include "platform/linux/GeoClueLocationProvider.h"
#include "platform/localsocket/ControlSocket.h"
#include "platform/network/ChosenNetworkState.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/process/CommandLineRun.h"
#include "platform/sdk/AdScriptFile.h"
#include "platform/sdk/CallLog.h"
#include "platform/sdk/Sdks.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/uirunner/UiRunner.h"
#include "playback/ZKUSoundManager.h"
#include "screens/home/ZKIGridViewController.h"

namespace orbelin {

namespace {

// Printed on standard output for help and on standard error after a wrong option. Its lists of
// galleries and pop-ups are written out by hand, as are the checks and messages in runUi, so a new
// value has to be added in each place.
constexpr const char* kUiUsage =
    "usage: orbelin ui --serve [--device phone|tablet|auto] [--screen WxH] [--ui-port N] [--print-url]\n"
    "                  [--open-browser [--dry-run]] [--toolbar] [--verbose] [--sink SINK] [--sdk-log FILE] "
    "[--notifications denied]\n"
    "                  [--reachability none|wifi|cellular] [--gallery viewkit|rows|home|player] [--popup "
    "enjoy|rate|alarm|login|register|invitation]\n"
    "                  [--ads-script FILE] [--interstitial NETWORK] [--open URL | --shortcut TYPE]\n"
    "       orbelin ui --headless [--device phone|tablet] [--screen WxH] [--verbose] --script 'CMD; ...'\n"
    "                  [--sink SINK] [--sdk-log FILE] [--notifications denied]\n"
    "                  [--reachability none|wifi|cellular] [--gallery viewkit|rows|home|player] [--popup "
    "enjoy|rate|alarm|login|register|invitation]\n"
    "                  [--ads-script FILE] [--interstitial NETWORK] [--open URL | --shortcut TYPE]\n";

// Storyboard names of the two galleries defined here: the name a scene is registered under must be
// the one runUi passes as mainStoryboard, so both sides use these constants.
constexpr const char* kHomeGallery = "HomeGallery";
constexpr const char* kPlayerGallery = "PlayerGallery";

// The home screen of the device's idiom alone.
void registerHomeGallery() {
    // The main storyboard's name is asked for when the scene is made, not when it is registered:
    // registration happens before uirunner::run has received the device options.
    ui::Storyboard::registerScene(kHomeGallery, "home",
                                  {.make =
                                       [] {
                                           return ui::Storyboard::named(app::mainStoryboardName())
                                               ->instantiate(ZKIGridViewController::kSceneIdentifier);
                                       },
                                   .loadView = nullptr,
                                   .segues = {},
                                   .initial = true});
}

// The tablet's player alone, the full player always open, on either idiom.
void registerPlayerGallery() {
    // The controller is constructed directly instead of through the main storyboard, which is why
    // the device's idiom has no say in it.
    ui::Storyboard::registerScene(
        kPlayerGallery, ZKIGlobalPlayerViewController_iPad::kSceneIdentifier,
        {.make = [] { return std::make_shared<ZKIGlobalPlayerViewController_iPad>(); },
         .loadView = nullptr,
         .segues = {},
         .initial = true});
}

// Returns 2, the exit code of wrong usage, so that a caller can report and leave in one statement.
int uiUsageError(const std::string& message) {
    std::cerr << "orbelin ui: " << message << '\n' << kUiUsage;
    return 2;
}

// What the running application answers a request of the control socket, and the line a script's
// `call links.await` prints of it.
platform::ControlSocket::Answer answerRequest(const platform::ControlSocket::Request& request,
                                              std::string& report) {
    // A request is either a link or a shortcut: any kind but Open is treated as a shortcut.
    const bool isLink = request.kind == platform::ControlSocket::Request::Kind::Open;
    // The report is replaced at the start of a request, then completed by whichever way it ends,
    // for example "open URL: refused (why)" or "shortcut TYPE: not handled".
    report = (isLink ? "open " : "shortcut ") + request.value + ": ";
    std::string why;
    const auto delivery = isLink ? app::DesktopLinks::link(request.value, &why)
                                 : app::DesktopLinks::shortcut(request.value, &why);
    // A value that DesktopLinks does not take stops here, before the application sees it, and the
    // reason goes back to the sender. A request that was delivered but not handled answers false
    // with an empty reason instead.
    if (!delivery) {
        report += "refused (" + why + ")";
        return {false, why};
    }
    const bool handled = app::DesktopLinks::deliver(*delivery);
    report += handled ? "handled" : "not handled";
    return {handled, ""};
}

// Links and shortcuts from the desktop, while the run lasts; none when another instance takes them.
std::shared_ptr<platform::ControlSocket> listenForLinks(const std::shared_ptr<std::string>& report) {
    // Without a default path there is no socket and no message; the callers accept a null control.
    const auto path = platform::ControlSocket::defaultPath();
    if (!path) return nullptr;
    std::string why;
    // The handler shares ownership of the report, since it goes on writing to it long after this
    // function has returned.
    auto control = platform::ControlSocket::listen(
        *path,
        [report](const platform::ControlSocket::Request& request) { return answerRequest(request, *report); },
        &why);
    // Failing to listen is not an error of the run: it is said once, and the run goes on with a
    // null control.
    if (!control) std::cerr << "orbelin ui: links from the desktop go elsewhere: " << why << '\n';
    return control;
}

// `call links.await [S]`: waits, in real time, at most S seconds (10; 0.1 to 600) for the next
// request of the control socket, lets the application handle it and prints what it was.
void registerLinksAwait(ui::Script& script, ui::Runtime& runtime,
                        const std::shared_ptr<platform::ControlSocket>& control,
                        const std::shared_ptr<std::string>& report) {
    // How many requests earlier calls have used up. It lives behind a shared pointer because the
    // action is a non-mutable lambda, which could not change a count captured by value.
    auto consumed = std::make_shared<std::size_t>(0);
    script.registerAction(
        "links.await", [&runtime, control, report, consumed](const std::vector<std::string>& arguments) {
            double seconds = 10;
            if (arguments.size() > 1) throw ui::ScriptError("links.await takes at most a number of seconds");
            if (arguments.size() == 1) {
                char* end = nullptr;
                seconds = std::strtod(arguments[0].c_str(), &end);
                // The whole argument must be a number: "5s" leaves `end` at the "s" and is
                // refused. An empty argument parses as 0 and falls to the lower limit, and "nan"
                // or "inf" fall to the finite check.
                if (*end != '\0' || !std::isfinite(seconds) || seconds < 0.1 || seconds > 600)
                    throw ui::ScriptError("links.await takes seconds, 0.1 to 600");
            }
            if (!control) throw ui::ScriptError("links.await: this run has no control socket");
            // The range check above keeps the product small enough for a long: 2.5 becomes 2500
            // ms, and the largest value, 600, becomes 600000 ms.
            const auto timeout = std::chrono::milliseconds(static_cast<long>(seconds * 1000));
            // The wait is for a total above the consumed count, not for a new event, so a request
            // that came just before this call satisfies it at once.
            if (!control->waitUntilReceivedMoreThan(*consumed, timeout))
                throw ui::ScriptError("links.await: no link or shortcut came within " +
                                      ui::Script::formatNumber(seconds) + " s");
            // Counted after the wait has succeeded: a call that times out throws above and leaves
            // the count alone, so a request that comes late still answers the next call.
            ++*consumed;
            // Settling comes before the report is read, so the line printed includes what the
            // handler wrote in the meantime.
            runtime.settle();
            return *report;
        });
}

}  // namespace

// Expects the arguments after "ui", as main passes them, hence the loop from 0. Returns the
// runner's status, 2 for wrong usage, or 1 when the call log cannot be written.
int runUi(int argc, char** argv) {
    uirunner::Options options;
    std::optional<std::string> sink;
    std::optional<std::string> sdkLog;
    bool notificationsDenied = false;
    std::optional<std::string> gallery;
    std::optional<std::string> popup;
    std::optional<platform::NetworkStatus> reachability;
    std::optional<std::string> adsScript;
    std::optional<std::string> interstitial;
    std::optional<app::DesktopLinks::Delivery> launchDelivery;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        try {
            // The shared options get the first look at an argument; what they take does not reach
            // the chain below. A bad value of theirs arrives as std::invalid_argument and becomes
            // wrong usage.
            if (options.parse(argc, argv, i)) continue;
        } catch (const std::invalid_argument& error) {
            return uiUsageError(error.what());
        }
        // The `i + 1 < argc` in these conditions guards the read of the value. An option given
        // last without its value fails its own branch and ends as "unexpected argument '--sink'".
        if (argument == "--sink" && i + 1 < argc) {
            sink = argv[++i];
        } else if (argument == "--sdk-log" && i + 1 < argc) {
            sdkLog = argv[++i];
        } else if (argument == "--notifications" && i + 1 < argc &&
                   std::string_view(argv[i + 1]) == "denied") {
            // "denied" is the one value accepted; another word fails the condition and the option
            // itself is reported as unexpected.
            notificationsDenied = true;
            ++i;
        } else if (argument == "--reachability" && i + 1 < argc) {
            // The index has moved on to the value by the time the message below is built, so
            // argv[i] there is the word that was not understood.
            reachability = platform::ChosenNetworkState::statusNamed(argv[++i]);
            if (!reachability) {
                return uiUsageError("unknown reachability '" + std::string(argv[i]) +
                                    "' (none, wifi or cellular)");
            }
        } else if (argument == "--gallery" && i + 1 < argc) {
            gallery = argv[++i];
            if (*gallery != "viewkit" && *gallery != "rows" && *gallery != "home" && *gallery != "player")
                return uiUsageError("unknown gallery '" + *gallery +
                                    "' (galleries: viewkit, rows, home, player)");
        } else if (argument == "--popup" && i + 1 < argc) {
            popup = argv[++i];
            if (*popup != "enjoy" && *popup != "rate" && *popup != "alarm" && *popup != "login" &&
                *popup != "register" && *popup != "invitation")
                return uiUsageError("unknown pop-up '" + *popup +
                                    "' (pop-ups: enjoy, rate, alarm, login, register, invitation)");
        } else if (argument == "--ads-script" && i + 1 < argc) {
            adsScript = argv[++i];
        } else if ((argument == "--open" || argument == "--shortcut") && i + 1 < argc) {
            // --open and --shortcut share this one slot, so a second one of either kind is refused
            // instead of replacing the first.
            if (launchDelivery) return uiUsageError("one link or shortcut at a time");
            std::string why;
            // Parsed while reading the options, so a link that is not taken ends the run before
            // anything has started; the parsed delivery waits for launchOptions below.
            launchDelivery = argument == "--open" ? app::DesktopLinks::link(argv[++i], &why)
                                                  : app::DesktopLinks::shortcut(argv[++i], &why);
            if (!launchDelivery) return uiUsageError(std::string(argument) + ": " + why);
        } else if (argument == "--interstitial" && i + 1 < argc) {
            interstitial = argv[++i];
            // The adapter made here is dropped at once: it just answers whether the network has
            // one. The interstitial itself is loaded by the script command at the end of the
            // setup.
            if (!InterstitialAdapter::adapterForNetwork(*interstitial, {}, {}, 0))
                return uiUsageError("no interstitial adapter for '" + *interstitial + "'");
        } else if (platform::isHelpOption(argument)) {
            // Arguments are judged from left to right, so a wrong one before --help still ends as
            // wrong usage.
            std::cout << kUiUsage;
            return 0;
        } else {
            return uiUsageError("unexpected argument '" + std::string(argument) + "'");
        }
    }
    // Asked after the loop, when the options are complete, so their order on the command line does
    // not matter to it.
    if (const auto problem = options.problem()) return uiUsageError(*problem);
    if (sink && !platform::chooseSinkOption("orbelin ui", *sink)) return 2;
    if (sdkLog) {
        // A log that cannot be written gives 1, not 2: the command line was well formed, the file
        // was the problem.
        if (const auto error = sdk::CallLog::shared()->writeTo(*sdkLog)) {
            std::cerr << "orbelin ui: --sdk-log " << *sdkLog << ": " << *error << '\n';
            return 1;
        }
    }
    if (adsScript) {
        try {
            const auto scripts = sdk::AdScriptFile::read(*adsScript);
            // The file is read completely before anything is applied, so a bad line leaves the ad
            // networks as they were. The cast to a reference throws std::bad_cast if the shared
            // networks are of another type; that is not caught here and reaches main's handler.
            sdk::AdScriptFile::apply(scripts,
                                     dynamic_cast<sdk::RecordingAdNetworks&>(*sdk::Sdks::shared()->ads));
        } catch (const sdk::AdScriptFile::Error& error) {
            return uiUsageError(std::string("--ads-script ") + error.what());
        }
    }
    if (notificationsDenied) platform::UserNotificationCenter::current()->setAuthorized(false);
    // The network as the run was told to see it, whatever the machine's; a script's run follows the
    // machine's until its script chooses one (`network`).
    if (reachability) {
        platform::SharedInstance<platform::NetworkState>::exchange(
            std::make_shared<platform::ChosenNetworkState>(*reachability));
    } else if (options.headless) {
        // Starts from what the machine reports now. A served run without --reachability takes
        // neither branch and keeps the shared state it had.
        platform::SharedInstance<platform::NetworkState>::exchange(
            std::make_shared<platform::ChosenNetworkState>(platform::NetworkState::current()));
    }
    // A person sees a served run: what it delivers goes to the desktop too, and its position is the
    // desktop's (unless one is set by hand).
    if (options.serve) platform::DesktopNotifications::install(platform::UserNotificationCenter::current());
    if (options.serve) {
        platform::SharedInstance<ZKXLocationManager>::exchange(
            ZKXLocationManager::create(&platform::GeoClueLocationProvider::makeDesktopProvider));
    }
    // Not used again: the variable keeps what install returned until runUi returns. It is null in
    // a script's run.
    const auto mediaControls = options.serve ? platform::DesktopMediaControls::install() : nullptr;
    app::registerAppScenes();
    // An optional without a value compares unequal to these names, so without --gallery none of
    // the four is registered.
    if (gallery == "viewkit") ViewKitGalleryViewController::registerScenes();
    if (gallery == "rows") ListRowsGalleryViewController::registerScenes();
    if (gallery == "home") registerHomeGallery();
    if (gallery == "player") registerPlayerGallery();
    CWCrossSelling2ActionFactory::registerMessageKinds();
    // A served run opens addresses in the desktop's browser; a script's run only records them.
    const auto opener = std::make_shared<platform::UrlOpener>(
        platform::UrlOpener::defaultSchemes(),
        options.headless ? platform::UrlOpener::Mode::DryRun : platform::UrlOpener::Mode::Launch);
    // One string for both sides: the socket's handler writes it, `links.await` returns it.
    const auto linkReport = std::make_shared<std::string>();
    auto control = listenForLinks(linkReport);
    const auto launchOptions =
        launchDelivery ? app::DesktopLinks::launchOptions(*launchDelivery) : ui::LaunchOptions{};
    const int status = uirunner::run(
        options,
        [gallery, popup, interstitial, opener, control, linkReport, launchOptions](ui::Runtime& runtime,
                                                                                   ui::Script& script) {
            // The commands are registered before the application starts, so they are there for
            // whatever runs the script afterwards.
            registerDebugActions(script);
            registerLinksAwait(script, runtime, control, linkReport);
            script.registerValue("app.openedURLs", [opener] {
                std::string urls;
                // An entry is an argument list whose last element is the address. The separator is
                // added from the second one on, so two openings give "A B".
                for (const auto& arguments : opener->opened())
                    urls += (urls.empty() ? "" : " ") + arguments.back();
                return urls;
            });
            // The name chosen here must be one registered above; without --gallery it is the
            // application's main storyboard.
            const std::string storyboard = gallery == "viewkit"  ? ViewKitGalleryViewController::kStoryboard
                                           : gallery == "rows"   ? ListRowsGalleryViewController::kStoryboard
                                           : gallery == "home"   ? kHomeGallery
                                           : gallery == "player" ? kPlayerGallery
                                                                 : app::mainStoryboardName();
            auto application = std::make_shared<ZKIApplication>();
            // The application opens its addresses through the same opener that `app.openedURLs`
            // reads, otherwise that value would stay empty.
            application->setURLOpener([opener](const std::string& url) { return opener->open(url).opened; });
            ui::Application::start(application, std::make_shared<ZKIAppDelegate>(),
                                   {.mainStoryboard = storyboard, .options = launchOptions});
            // For people and screenshots: the rating prompt's pop-up, the ringing alarm or a sign-in
            // screen, at once.
            if (popup && *popup == "alarm") {
                ringAlarm();
            } else if (popup && !showRatingPopup(*popup)) {
                // Reached when showRatingPopup answers false: "login", for example, is tried there
                // first and then shown as a sign-in screen.
                showSignInScreen(*popup);
            }
            // For people and screenshots: a network's interstitial as soon as it is loaded.
            if (interstitial) script.run("call ads.interstitial " + *interstitial, std::cout);
        },
        "orbelin ui");
    // No link reaches the application once it has ended.
    control.reset();
    // Whatever still plays stops the normal way before the process ends.
    auto sound = ZKUSoundManager::sharedInstance();
    if (sound->isPlaying()) sound->stopCurrentPlayingObject();
    // The desktop's bus threads end before the process does.
    if (options.serve) {
        // Undoes the two installations made above for a served run; a script's run made neither,
        // so it has nothing to undo.
        platform::UserNotificationCenter::current()->setPresenter(nullptr);
        platform::SharedInstance<ZKXLocationManager>::exchange(nullptr);
    }
    return status;
}

}  // namespace orbelin
