// ui-demo: the user-interface platform's gallery of scenes, run headless on a virtual clock and
// driven by a script (see platform/ui/test/Script.h for the commands), or served to a browser.
//
//   ui-demo --headless --scene NAME [--device phone|tablet] [--screen WxH] [--script 'CMD; CMD; ...']
//   ui-demo --scene NAME --serve [--device phone|tablet|auto] [--screen WxH] [--ui-port N]
//           [--print-url] [--open-browser [--dry-run]]        (Serve.h)
//   ui-demo --list
//   ui-demo --l10n FORMAT [ARGS...]        (Modes.h)
//   ui-demo --open-url URL [--dry-run]
//   ui-demo --sdk-demo [--sdk-log FILE]
//
// What the script prints goes to standard output, one line per print; errors go to standard error
// with exit status 1 (a failing command) or 2 (bad usage).

#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/test/Script.h"
#include "tools/ui-demo/Modes.h"
#include "tools/ui-demo/Scene.h"
#include "tools/ui-demo/Serve.h"

namespace {

constexpr const char* kUsage =
    "usage: ui-demo --headless --scene NAME [--device phone|tablet] [--screen WxH] [--script 'CMD; CMD; "
    "...']\n"
    "       ui-demo --scene NAME --serve [--device phone|tablet|auto] [--screen WxH] [--ui-port N]\n"
    "               [--print-url] [--open-browser [--dry-run]]\n"
    "       ui-demo --list\n"
    "       ui-demo --l10n FORMAT [ARGS...]\n"
    "       ui-demo --open-url URL [--dry-run]\n"
    "       ui-demo --sdk-demo [--sdk-log FILE]\n";

std::string sceneNames() {
    std::string names;
    for (const auto& scene : uidemo::scenes()) names += (names.empty() ? "" : ", ") + std::string(scene.name);
    return names;
}

int usageError(const std::string& message) {
    std::cerr << "ui-demo: " << message << '\n' << kUsage;
    return 2;
}

}  // namespace

std::shared_ptr<ui::Button> uidemo::demoButton(const char* testId, const char* title, ui::Rect frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTestId(testId);
    button->setTitle(title);
    button->setBackgroundColor(ui::Color::rgb255(51, 51, 51));
    return button;
}

std::string uidemo::SceneLog::take() {
    std::string text;
    for (const auto& entry : entries_) text += (text.empty() ? "" : " ") + entry;
    entries_.clear();
    return text;
}

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view mode = argv[1];
        const std::vector<std::string> rest(argv + 2, argv + argc);
        if (mode == "--l10n") return uidemo::runLocalization(rest);
        if (mode == "--open-url") return uidemo::runOpenUrl(rest);
        if (mode == "--sdk-demo") return uidemo::runSdkDemo(rest);
    }
    bool headless = false;
    bool serve = false;
    uidemo::ServeOptions serving;
    std::string sceneName;
    std::string script;
    bool tablet = false;
    bool autoDevice = false;
    std::optional<ui::Size> screen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--list") {
            for (const auto& scene : uidemo::scenes()) std::cout << scene.name << '\n';
            return 0;
        } else if (argument == "--headless") {
            headless = true;
        } else if (argument == "--serve") {
            serve = true;
        } else if (argument == "--print-url") {
            serving.printUrl = true;
        } else if (argument == "--open-browser") {
            serving.openBrowser = true;
        } else if (argument == "--dry-run") {
            serving.dryRun = true;
        } else if (argument == "--ui-port" && hasValue) {
            const std::string_view text = argv[++i];
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), serving.port);
            if (error != std::errc() || end != text.data() + text.size() || serving.port < 0 ||
                serving.port > 65535)
                return usageError("--ui-port: a port number from 0 to 65535");
        } else if (argument == "--scene" && hasValue) {
            sceneName = argv[++i];
        } else if (argument == "--script" && hasValue) {
            script = argv[++i];
        } else if (argument == "--screen" && hasValue) {
            try {
                screen = ui::test::Script::parseSize(argv[++i]);
            } catch (const std::exception& error) {
                return usageError(std::string("--screen: ") + error.what());
            }
        } else if (argument == "--device" && hasValue) {
            const std::string_view idiom = argv[++i];
            if (idiom != "phone" && idiom != "tablet" && idiom != "auto")
                return usageError("--device: 'phone', 'tablet' or 'auto'");
            tablet = idiom == "tablet";
            autoDevice = idiom == "auto";
        } else {
            return usageError("unexpected argument '" + std::string(argument) + "'");
        }
    }
    if (headless == serve) return usageError("one of --headless and --serve");
    if (autoDevice && headless) return usageError("--device auto needs --serve (a browser's viewport)");
    if (!serve && (serving.printUrl || serving.openBrowser || serving.port != 0))
        return usageError("--print-url, --open-browser and --ui-port need --serve");
    if (serving.dryRun && !serving.openBrowser) return usageError("--dry-run needs --open-browser");
    const uidemo::Scene* scene = nullptr;
    for (const auto& candidate : uidemo::scenes()) {
        if (sceneName == candidate.name) scene = &candidate;
    }
    if (!scene) return usageError("unknown scene '" + sceneName + "' (scenes: " + sceneNames() + ")");

    ui::Device device = tablet ? ui::Device::tablet() : ui::Device::phone();
    if (screen) device.screen.size = *screen;
    if (serve) {
        serving.profile = autoDevice ? web::DeviceProfile::Auto
                          : tablet   ? web::DeviceProfile::Tablet
                                     : web::DeviceProfile::Phone;
        return uidemo::runServe(*scene, device, serving);
    }
    try {
        ui::test::Harness harness(device);
        ui::test::Script driver(harness);
        uidemo::SceneContext context{harness, driver, std::make_shared<uidemo::SceneLog>(), {}};
        driver.registerValue("log", [log = context.log] { return log->take(); });
        scene->build(context);
        harness.settle();
        driver.run(script, std::cout);
    } catch (const std::exception& error) {
        std::cerr << "ui-demo: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
