#pragma once
// orbelin --open [URL] | --shortcut TYPE: hands a link or a home-screen shortcut to the instance that
// runs (over the control socket, platform/localsocket/ControlSocket.h) or, with none running, starts
// one served to the browser (`orbelin ui --serve --device auto --open-browser`) with the link or the
// shortcut as its launch option. The desktop entry's lines run these.
//
// The link or shortcut is checked first (app/launch/DesktopLinks.h): the application's own schemes, http
// and https links of the configured hosts, its four shortcut types. Without a link, --open only
// starts an instance when none runs.
//
// Exit codes: 0 the instance handled it (or the instance this run started ended well); 1 it did not
// handle it, or could not be reached; 2 wrong usage, a link or shortcut the application refuses.

namespace orbelin {

int runLinks(int argc, char** argv);

}  // namespace orbelin
