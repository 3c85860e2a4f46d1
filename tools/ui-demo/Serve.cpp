/*
 * Builds one scene in a test harness, hands drawing to a web renderer and blocks in the run loop
 * until a termination signal stops it. Depending on the options, the page address is printed,
 * passed to a browser through a redirect file, or both. An exception or a failed browser start
 * gives exit status 1, an ordinary stop 0.
 */
#include "tools/ui-demo/Serve.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/process/TerminationSignals.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/SystemClock.h"
#include "platform/services/UrlOpener.h"
#include "platform/testing/ScopedClock.h"
#include "platform/web/RedirectFile.h"

namespace uidemo {

namespace {

// Gives the browser the redirect file; answers false with a message on standard error when it
// could not.
bool openBrowser(const web::RedirectFile& page, bool dryRun) {
    platform::UrlOpener opener(
        {"file"}, dryRun ? platform::UrlOpener::Mode::DryRun : platform::UrlOpener::Mode::Launch);
    const auto outcome = opener.open(page.fileUrl());
    if (!outcome.opened) {
        std::cerr << "ui-demo: cannot open a browser: "
                  << (outcome.reason.empty() ? "refused" : outcome.reason) << '\n';
        return false;
    }
    if (dryRun) std::cout << nlohmann::json(outcome.arguments).dump() << std::endl;
    return true;
}

}  // namespace

int runServe(const Scene& scene, const ui::Device& device, const ServeOptions& options) {
    try {
        ui::test::Harness harness(device);
        platform::ScopedClock realTime(std::make_shared<platform::SystemClock>());
        ui::test::Script driver(harness);
        SceneContext context{harness, driver, std::make_shared<SceneLog>(), {}};
        web::RendererOptions rendererOptions{options.port, options.profile, nullptr};
        if (options.profile == web::DeviceProfile::Auto) {
            // Built from the main queue, which then runs its layout pass: no settle() inside.
            rendererOptions.idiomChosen = [&](ui::Idiom) { scene.build(context); };
        } else {
            // With a fixed profile the scene is built and settled before the renderer exists, so
            // its first layout is ready when serving starts.
            scene.build(context);
            harness.settle();
        }
        web::Renderer renderer(std::move(rendererOptions));
        renderer.start();
        // Flushed by endl, because the run loop blocks next and a reader on a pipe needs the
        // address now.
        if (options.printUrl) std::cout << renderer.url() << std::endl;
        // Declared outside the branch so the page object lives through the run loop, as the
        // browser may read the file after the opener has returned.
        std::optional<web::RedirectFile> page;
        if (options.openBrowser) {
            page.emplace(renderer.url());
            if (!openBrowser(*page, options.dryRun)) return 1;
        }
        platform::TerminationSignals signals([](int) { platform::RunLoop::stop(); });
        platform::RunLoop::run();
        renderer.stop();
    } catch (const std::exception& error) {
        std::cerr << "ui-demo: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace uidemo
