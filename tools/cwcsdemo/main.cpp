// cwcsdemo --base URL --cache DIR --app-key N [--ca-file FILE]
//
// Starts the cross-selling library as the application does at launch, against the service at URL
// ("https://host[:port]"; plain http reaches this machine only), with DIR as the caches folder (the
// library's files are in DIR/com.calderwood.cwcs2.v5), and prints one JSON line per ping that ends: {"p":
// "pi", "status": 200, "answer": {...}} or {"p": "pi", "error": "..."}; then, once no ping is on its way,
// {"event": "done", "pending": N} with the number of pings still waiting for delivery. Token, cookie text and
// device identifier are shown as "<redacted>". Exits with 2 on bad arguments, 1 when pings were still on
// their way after two minutes.
//
// cwcsdemo --base URL --cache DIR --app-key N [--ca-file FILE] --serve|--headless [--script '...']
//          [--device phone|tablet|auto] [--screen WxH] [--ui-port N] [--print-url] [--open-browser]
//
// The same start behind a screen standing for the application (DemoApplication.h): the in-app
// messages of the service's answers (image, web page, alert) show over it, and what happened is
// listed on it; the pictures are kept in DIR/images. --serve draws it in a browser until Ctrl-C; --headless
// runs a script of commands (platform/ui/runtime/Script.h) once the start's pings are answered, where `print
// log` prints what happened. The options of both are those of platform/uirunner/UiRunner.h.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "CWCrossSelling2/CWCrossSelling2Manager.h"
#include "CWCrossSelling2/CWCrossSelling2Ping.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "CWCrossSelling2/CWCrossSelling2ServerBridgeImp.h"
#include "platform/process/CommandLineRun.h"
#include "platform/services/ImageLoader.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Utf8.h"
#include "platform/uirunner/UiRunner.h"
#include "tools/cwcsdemo/DemoApplication.h"

namespace {

using nlohmann::json;

std::mutex outputMutex;

void emit(const json& line) {
    std::lock_guard lock(outputMutex);
    std::cout << platform::printableText(line.dump(-1, ' ', false, json::error_handler_t::replace)) << '\n'
              << std::flush;
}

constexpr const char* kUsage =
    "usage: cwcsdemo --base URL --cache DIR --app-key N [--ca-file FILE]"
    "\n       cwcsdemo --base URL --cache DIR --app-key N [--ca-file FILE] --serve|--headless "
    "[--script '...']\n                [--device phone|tablet|auto] [--screen WxH] [--ui-port N] "
    "[--print-url] [--open-browser]\n";

int usage(const std::string& problem) {
    std::cerr << "cwcsdemo: " << problem << "\n" << kUsage;
    return 2;
}

json redacted(json answer) {
    if (!answer.is_object()) return answer;
    for (const char* key : {"tk", "cookies", "u"}) {
        if (answer.contains(key) && !answer[key].is_null()) answer[key] = "<redacted>";
    }
    return answer;
}

struct Pings {
    // No ping on its way.
    bool idle = false;
    // Pings waiting for delivery.
    std::size_t pending = 0;
};

// Waits until no ping is on its way, or the deadline passed. Every ping and every answer's
// follow-up ping is started on the library's queue, so a moment there with no connection on its way
// is the end.
Pings waitUntilIdle(std::chrono::steady_clock::duration deadline) {
    const auto manager = CWCrossSelling2Manager::sharedInstance();
    const auto queue = CWCrossSelling2QueueManager::sharedInstance()->csQueue();
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        Pings pings;
        queue.sync([&] {
            auto bridge =
                std::dynamic_pointer_cast<CWCrossSelling2ServerBridgeImp>(manager->components().serverBridge);
            pings.idle = !bridge || bridge->pendingConnections().empty();
            pings.pending = bridge ? bridge->pendingPings().size() : 0;
        });
        if (pings.idle || std::chrono::steady_clock::now() > end) return pings;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Starts the library and prints each ping's end, then "done".
int printPings(const CWCrossSelling2ServiceConfiguration& configuration) {
    auto manager = CWCrossSelling2Manager::sharedInstance();
    manager->setServiceConfiguration(configuration);
    manager->setPingObserver(
        [](const CWCrossSelling2Ping& ping, const CWCrossSelling2PingURLConnection::Outcome& outcome) {
            json line = {{"p", ping.identifier}};
            if (outcome.statusCode != 0) {
                line["status"] = outcome.statusCode;
                if (outcome.bodyComplete) {
                    // Read as the library reads it, within the same depth.
                    if (auto answer = platform::parseBoundedJson(outcome.body))
                        line["answer"] = redacted(std::move(*answer));
                }
            } else {
                line["error"] = outcome.error;
            }
            emit(line);
        });
    CWCrossSelling2::requestWithAppKey(configuration.appKey.value_or(0),
                                       CWCrossSelling2::NotificationRegister::No,
                                       CWCrossSelling2::Newsstand::No, CWCrossSelling2::ClearBadge::Yes);
    const Pings pings = waitUntilIdle(std::chrono::minutes(2));
    emit({{"event", pings.idle ? "done" : "timeout"}, {"pending", pings.pending}});
    return pings.idle ? 0 : 1;
}

// The start behind the demo's screen, served or run on a script.
int showMessages(const CWCrossSelling2ServiceConfiguration& configuration, const uirunner::Options& options) {
    std::shared_ptr<DemoApplication> application;
    const int status = uirunner::run(
        options,
        [&](ui::Runtime& runtime, ui::Script& script) {
            application = std::make_shared<DemoApplication>(*runtime.window());
            script.registerValue("log", [&application] {
                std::string text;
                for (const auto& entry : application->entries()) text += (text.empty() ? "" : "; ") + entry;
                return text;
            });
            application->start(configuration);
        },
        "cwcsdemo",
        [&application] { return application ? application->entries() : std::vector<std::string>(); });
    // No ping is cut off by the end of the process.
    waitUntilIdle(std::chrono::seconds(10));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CWCrossSelling2ServiceConfiguration configuration;
    uirunner::Options ui;
    // The page's toolbar shows the messages' log.
    ui.toolbar = true;
    std::string cache;
    std::string appKeyText;
    for (int i = 1; i < argc; ++i) {
        if (platform::isHelpOption(argv[i])) {
            std::cout << kUsage;
            return 0;
        }
        try {
            if (ui.parse(argc, argv, i)) continue;
        } catch (const std::invalid_argument& error) {
            return usage(error.what());
        }
        const std::string_view option = argv[i];
        if (i + 1 == argc) return usage("missing value after " + std::string(option));
        const std::string value = argv[++i];
        if (option == "--base") {
            configuration.baseAddress = value;
        } else if (option == "--cache") {
            cache = value;
        } else if (option == "--app-key") {
            appKeyText = value;
        } else if (option == "--ca-file") {
            configuration.caFile = value;
        } else {
            return usage("unknown option " + std::string(option));
        }
    }
    const std::string_view base = configuration.baseAddress;
    if (!base.starts_with("http://") && !base.starts_with("https://"))
        return usage("--base takes an http or https URL");
    while (configuration.baseAddress.back() == '/') configuration.baseAddress.pop_back();
    if (cache.empty()) return usage("--cache takes a folder");
    char* end = nullptr;
    const long appKey = std::strtol(appKeyText.c_str(), &end, 10);
    if (appKeyText.empty() || *end != '\0') return usage("--app-key takes a whole number");
    configuration.appKey = appKey;
    const bool withScreen = ui.headless || ui.serve;
    if (withScreen) {
        if (const auto problem = ui.problem()) return usage(*problem);
    }

    // DIR stands for the caches folder: the library's folder is DIR/com.calderwood.cwcs2.v5, and the
    // messages' pictures are kept in DIR/images.
    CWCrossSelling2Files::setCachesFolder(std::filesystem::path(cache));
    platform::SharedInstance<platform::ImageLoader>::exchange(std::make_shared<platform::ImageLoader>(
        platform::ImageLoader::Options{.cacheFolder = std::filesystem::path(cache) / "images"}));
    return withScreen ? showMessages(configuration, ui) : printPings(configuration);
}
