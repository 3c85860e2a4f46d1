#include "platform/uirunner/UiRunner.h"

#include <charconv>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/curl/CurlReceived.h"
#include "platform/process/TerminationSignals.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/SystemClock.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/app/Application.h"
#include "platform/web/RedirectFile.h"

namespace uirunner {

bool Options::parse(int argc, char** argv, int& i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--headless") {
        headless = true;
    } else if (argument == "--serve") {
        serve = true;
    } else if (argument == "--print-url") {
        printUrl = true;
    } else if (argument == "--open-browser") {
        openBrowser = true;
    } else if (argument == "--dry-run") {
        dryRun = true;
    } else if (argument == "--toolbar") {
        toolbar = true;
    } else if (argument == "--verbose") {
        // The trace lines too, as ZKX_LOG=debug turns them on.
        platform::setLogLevel(platform::LogLevel::Debug);
    } else if (argument == "--script" && hasValue) {
        script = argv[++i];
    } else if (argument == "--ui-port" && hasValue) {
        const std::string_view text = argv[++i];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
        if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
            throw std::invalid_argument("--ui-port: a port number from 0 to 65535");
    } else if (argument == "--screen" && hasValue) {
        try {
            screen = ui::Script::parseSize(argv[++i]);
        } catch (const std::exception& error) {
            throw std::invalid_argument(std::string("--screen: ") + error.what());
        }
    } else if (argument == "--device" && hasValue) {
        const std::string_view idiom = argv[++i];
        if (idiom != "phone" && idiom != "tablet" && idiom != "auto")
            throw std::invalid_argument("--device: 'phone', 'tablet' or 'auto'");
        tablet = idiom == "tablet";
        autoDevice = idiom == "auto";
    } else {
        return false;
    }
    return true;
}

std::optional<std::string> Options::problem() const {
    if (headless == serve) return "one of --headless and --serve";
    if (autoDevice && headless) return "--device auto needs --serve (a browser's viewport)";
    if (!serve && (printUrl || openBrowser || port != 0))
        return "--print-url, --open-browser and --ui-port need --serve";
    if (dryRun && !openBrowser) return "--dry-run needs --open-browser";
    if (serve && !script.empty()) return "--script needs --headless";
    return std::nullopt;
}

ui::Device Options::device() const {
    ui::Device device = tablet ? ui::Device::tablet() : ui::Device::phone();
    if (screen) device.screen.size = *screen;
    return device;
}

namespace {

constexpr std::chrono::milliseconds kEndAfterSignal{1800};

// Gives the browser the redirect file; answers false with a message on standard error when it
// could not.
bool openBrowser(const web::RedirectFile& page, bool dryRun, std::string_view program) {
    platform::UrlOpener opener(
        {"file"}, dryRun ? platform::UrlOpener::Mode::DryRun : platform::UrlOpener::Mode::Launch);
    const auto outcome = opener.open(page.fileUrl());
    if (!outcome.opened) {
        std::cerr << program
                  << ": cannot open a browser: " << (outcome.reason.empty() ? "refused" : outcome.reason)
                  << '\n';
        return false;
    }
    if (dryRun) std::cout << nlohmann::json(outcome.arguments).dump() << std::endl;
    return true;
}

int serve(const Options& options, const Build& build, std::string_view program, Log log) {
    // The real clock, and no wait for other queues' work: the page is served as soon as the first
    // screen is built, and what comes later reaches it as it comes.
    ui::Runtime runtime(options.device(), ui::Runtime::Time::Real);
    ui::Script driver(runtime);
    const auto profile = options.autoDevice ? web::DeviceProfile::Auto
                         : options.tablet   ? web::DeviceProfile::Tablet
                                            : web::DeviceProfile::Phone;
    web::RendererOptions rendererOptions{.port = options.port,
                                         .profile = profile,
                                         .idiomChosen = nullptr,
                                         .log = std::move(log),
                                         .toolbar = options.toolbar,
                                         .fillWindow = !options.toolbar && !options.screen};
    if (profile == web::DeviceProfile::Auto) {
        // Built from the main queue, which then runs its layout pass: no settle() inside.
        rendererOptions.idiomChosen = [&](ui::Idiom) { build(runtime, driver); };
    } else {
        build(runtime, driver);
        runtime.settle();
    }
    // SIGTERM and SIGINT end a running application the normal way (its termination path) first; from
    // before the address is out, which a caller may answer with a signal at once. Whatever that way
    // waits for (a catalogue another program holds, say), the run ends within kEndAfterSignal.
    platform::TerminationSignals signals(
        [](int) {
            if (auto application = ui::Application::shared()) application->terminate();
            platform::RunLoop::stop();
        },
        kEndAfterSignal);
    web::Renderer renderer(std::move(rendererOptions));
    renderer.start();
    if (options.printUrl) std::cout << renderer.url() << std::endl;
    std::optional<web::RedirectFile> page;
    if (options.openBrowser) {
        page.emplace(renderer.url());
        if (!openBrowser(*page, options.dryRun, program)) return 1;
    }
    platform::RunLoop::run();
    renderer.stop();
    // The end waits for the application's own work, not for outside hosts (a picture that trickles, a
    // slow service): their transfers end now, as failures the application already handles.
    platform::curl::CurlReceived::abandonAll();
    return 0;
}

int runHeadless(const Options& options, const Build& build) {
    // Virtual time starts at the real date, as a served run's clock shows it: what one run stores
    // (first opening, sessions, notifications) means the same to the next.
    ui::Runtime runtime(options.device(), ui::Runtime::Time::Virtual, ui::Runtime::kStallLimit,
                        platform::SystemClock().wallNow());
    ui::Script driver(runtime);
    build(runtime, driver);
    runtime.settle();
    driver.run(options.script, std::cout);
    platform::curl::CurlReceived::abandonAll();
    return 0;
}

}  // namespace

int run(const Options& options, const Build& build, std::string_view program, Log log) {
    try {
        return options.serve ? serve(options, build, program, std::move(log)) : runHeadless(options, build);
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << '\n';
        return 1;
    }
}

}  // namespace uirunner
