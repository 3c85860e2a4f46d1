#pragma once
// orbelin ui: the application over the headless view model, served to a browser or driven by a
// script (platform/uirunner/UiRunner.h for the options they share).
//
//   orbelin ui --serve [--device phone|tablet|auto] [--screen WxH] [--ui-port N] [--print-url]
//              [--open-browser [--dry-run]] [--toolbar] [--sink SINK] [--sdk-log FILE]
//              [--notifications denied]
//              [--reachability none|wifi|cellular] [--gallery viewkit|home] [--popup enjoy|rate|alarm]
//              [--ads-script FILE] [--interstitial NETWORK] [--open URL | --shortcut TYPE]
//   orbelin ui --headless [--device phone|tablet] [--screen WxH] --script 'CMD; ...'
//              [--sink SINK] [--sdk-log FILE] [--notifications denied]
//              [--reachability none|wifi|cellular] [--gallery viewkit|home] [--popup enjoy|rate|alarm]
//              [--ads-script FILE] [--interstitial NETWORK] [--open URL | --shortcut TYPE]
//
// A served application fills the browser window; --toolbar adds the page's developer toolbar beside
// it (lifecycle, links, shortcuts, remote control), a phone or a tablet then keeping its own screen.
// --sink names the audio output as in `orbelin play`; --sdk-log FILE writes every call into the
// outside SDKs' stand-ins there, one JSON line each (0600, tokens and keys redacted);
// --notifications denied runs as if the user had refused notifications; --reachability makes the
// run see no network, Wi-Fi or mobile data whatever the machine has (a script changes it with
// `network none|wifi|cellular`, which a script's run without --reachability takes too). A served
// run shows the notifications it delivers on the desktop (when there is a session bus).
// --gallery viewkit shows the view kit's scene (app/gallery/ViewKitGalleryViewController.h) instead of the
// root screen, --gallery home the home screen of the device's idiom alone; the application launches
// as always. --popup enjoy|rate shows the rating prompt's
// pop-up at once, --popup alarm the alarm ringing (its radio plays and the alarm alert shows), for
// people and screenshots. The cross-selling library's in-app messages
// (image, web page, alert) show over the application. Addresses the application opens go to the
// desktop's browser in a served run; a script's run only records them, and `print app.openedURLs`
// prints them, oldest first, separated by blanks. --ads-script FILE gives the ad networks' stand-ins
// their answers (platform/sdk/AdScriptFile.h; a bad line is wrong usage, named with its number);
// --interstitial NETWORK loads that network's interstitial at once and shows it when loaded, as the
// script command `call ads.interstitial NETWORK` does. Exit codes: 0, 1 after an error, 2 for wrong usage;
// -h or --help prints the usage on standard output.
// Scripts reach the debug actions of DebugActions.h.
//
// --open URL and --shortcut TYPE start the application with that link or home-screen shortcut as its
// launch option (app/launch/DesktopLinks.h says which it takes; another is wrong usage). While it runs, the
// application takes links and shortcuts from `orbelin --open` and `--shortcut` (Links.h) on the
// control socket, unless another instance has it; a script waits for the next one with
// `call links.await [S]` (real time, at most S seconds, 10 by default), which lets the application
// handle it and prints what it was and whether it was handled ("open URL: handled").

namespace orbelin {

int runUi(int argc, char** argv);

}  // namespace orbelin
