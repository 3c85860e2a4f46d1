// ui-demo: the user-interface platform's gallery of scenes, run headless on a virtual clock and
// driven by a script (see platform/ui/runtime/Script.h for the commands), or served to a browser.
//
//   ui-demo --headless --scene NAME [--device phone|tablet] [--screen WxH] [--script 'CMD; CMD; ...']
//   ui-demo --scene NAME --serve [--device phone|tablet|auto] [--screen WxH] [--ui-port N]
//           [--print-url] [--open-browser [--dry-run]]        (platform/uirunner/UiRunner.h)
//   (the page's developer toolbar is always on)
//   ui-demo --list
//   ui-demo --l10n FORMAT [ARGS...]        (Modes.h)
//   ui-demo --open-url URL [--dry-run]
//   ui-demo --sdk-demo [--sdk-log FILE]
//
// What the script prints goes to standard output, one line per print; errors go to standard error
// with exit status 1 (a failing command) or 2 (bad usage); -h or --help prints the usage on standard output.

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/CommandLineRun.h"
#include "platform/uirunner/UiRunner.h"
#include "tools/ui-demo/Modes.h"
#include "tools/ui-demo/Scene.h"

namespace {

constexpr const char* kUsage =
    "usage: ui-demo --headless --scene NAME [--device phone|tablet] [--screen WxH] [--verbose] [--script "
    "'CMD; CMD; "
    "...']\n"
    "       ui-demo --scene NAME --serve [--device phone|tablet|auto] [--screen WxH] [--ui-port N]\n"
    "               [--print-url] [--open-browser [--dry-run]] [--verbose]\n"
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
    uirunner::Options options;
    // A demonstration of the platform: its toolbar included.
    options.toolbar = true;
    std::string sceneName;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        try {
            if (options.parse(argc, argv, i)) continue;
        } catch (const std::invalid_argument& error) {
            return usageError(error.what());
        }
        if (argument == "--list") {
            for (const auto& scene : uidemo::scenes()) std::cout << scene.name << '\n';
            return 0;
        } else if (argument == "--scene" && i + 1 < argc) {
            sceneName = argv[++i];
        } else if (platform::isHelpOption(argument)) {
            std::cout << kUsage;
            return 0;
        } else {
            return usageError("unexpected argument '" + std::string(argument) + "'");
        }
    }
    if (const auto problem = options.problem()) return usageError(*problem);
    const uidemo::Scene* scene = nullptr;
    for (const auto& candidate : uidemo::scenes()) {
        if (sceneName == candidate.name) scene = &candidate;
    }
    if (!scene) return usageError("unknown scene '" + sceneName + "' (scenes: " + sceneNames() + ")");

    // The scene's context lives as long as the run: its views hold delegates in it weakly.
    std::optional<uidemo::SceneContext> context;
    auto log = std::make_shared<uidemo::SceneLog>();
    return uirunner::run(
        options,
        [&](ui::Runtime& runtime, ui::Script& driver) {
            context.emplace(uidemo::SceneContext{runtime, driver, log, {}});
            driver.registerValue("log", [log] { return log->take(); });
            scene->build(*context);
        },
        "ui-demo", [log] { return log->entries(); });
}
