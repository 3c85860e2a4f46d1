// cwcsdemo --base URL --cache DIR --app-key N [--ca-file FILE]
//
// Starts the cross-selling library as the application does at launch, against the service at URL
// ("https://host[:port]"; plain http reaches this machine only), with DIR as the caches folder (the
// library's files are in DIR/com.calderwood.cwcs2.v5), and prints one JSON line per ping that ends: {"p":
// "pi", "status": 200, "answer": {...}} or {"p": "pi", "error": "..."}; then, once no ping is on its way,
// {"event": "done", "pending": N} with the number of pings still waiting for delivery. Token, cookie text and
// device identifier are shown as "<redacted>". Exits with 2 on bad arguments, 1 when pings were still on
// their way after two minutes.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "CWCrossSelling2/CWCrossSelling2Manager.h"
#include "CWCrossSelling2/CWCrossSelling2Ping.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "CWCrossSelling2/CWCrossSelling2ServerBridgeImp.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Utf8.h"

namespace {

using nlohmann::json;

std::mutex outputMutex;

void emit(const json& line) {
    std::lock_guard lock(outputMutex);
    std::cout << platform::printableText(line.dump(-1, ' ', false, json::error_handler_t::replace)) << '\n'
              << std::flush;
}

int usage(const std::string& problem) {
    std::cerr << "cwcsdemo: " << problem
              << "\nusage: cwcsdemo --base URL --cache DIR --app-key N [--ca-file FILE]\n";
    return 2;
}

json redacted(json answer) {
    if (!answer.is_object()) return answer;
    for (const char* key : {"tk", "cookies", "u"}) {
        if (answer.contains(key) && !answer[key].is_null()) answer[key] = "<redacted>";
    }
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    CWCrossSelling2ServiceConfiguration configuration;
    std::string cache;
    std::string appKeyText;
    for (int i = 1; i < argc; ++i) {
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

    // DIR stands for the caches folder: the library's folder is DIR/com.calderwood.cwcs2.v5.
    CWCrossSelling2Files::setCachesFolder(std::filesystem::path(cache));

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
    CWCrossSelling2::requestWithAppKey(appKey, CWCrossSelling2::NotificationRegister::No,
                                       CWCrossSelling2::Newsstand::No, CWCrossSelling2::ClearBadge::Yes);

    // Every ping and every answer's follow-up ping is started on the library's queue, so a moment
    // there with no connection on its way is the end.
    const auto queue = CWCrossSelling2QueueManager::sharedInstance()->csQueue();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::size_t pending = 0;
    for (;;) {
        bool idle = false;
        queue.sync([&] {
            auto bridge =
                std::dynamic_pointer_cast<CWCrossSelling2ServerBridgeImp>(manager->components().serverBridge);
            idle = !bridge || bridge->pendingConnections().empty();
            pending = bridge ? bridge->pendingPings().size() : 0;
        });
        if (idle) break;
        if (std::chrono::steady_clock::now() > deadline) {
            emit({{"event", "timeout"}, {"pending", pending}});
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    emit({{"event", "done"}, {"pending", pending}});
    return 0;
}
