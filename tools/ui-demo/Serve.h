#pragma once
// ui-demo --serve: the scene drawn in a browser by the web renderer, on the real clock, until
// SIGINT or SIGTERM.
//
// --print-url prints the page's address (with its token) on standard output; --open-browser hands
// the browser a 0600 redirect file instead (the token stays off every command line), and with
// --dry-run prints xdg-open's argument vector as a JSON array instead of starting it. In
// --device auto the scene is built once the first viewport fixed the idiom.

#include "platform/ui/app/Device.h"
#include "platform/web/Renderer.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

struct ServeOptions {
    int port = 0;
    web::DeviceProfile profile = web::DeviceProfile::Phone;
    bool printUrl = false;
    bool openBrowser = false;
    bool dryRun = false;
};

int runServe(const Scene& scene, const ui::Device& device, const ServeOptions& options);

}  // namespace uidemo
