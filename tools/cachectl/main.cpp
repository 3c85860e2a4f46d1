// cachectl [--root DIR] get KEY
// cachectl [--root DIR] set KEY JSON
//
// Reads or writes one key of the application's key-value cache
// ("cache_file.plist" in the caches folder; with --root DIR the home is DIR,
// as with ZKX_HOME, and the file is DIR/Caches/cache_file.plist). get prints
// the stored value as one line of JSON, or nothing when the key holds none;
// set stores the JSON value and rewrites the file. Exit codes: 0 done, 1 the
// value could not be stored, 2 wrong usage. -h or --help prints the usage.

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "ads/CacheManager.h"
#include "platform/process/CommandLineRun.h"
#include "platform/text/Utf8.h"

namespace {

void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: cachectl [--root DIR] get KEY\n       cachectl [--root DIR] set KEY JSON\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--root" && i + 1 < argc) {
            setenv("ZKX_HOME", argv[++i], 1);
        } else if (platform::isHelpOption(arg)) {
            printUsage(stdout);
            return 0;
        } else {
            words.emplace_back(arg);
        }
    }
    if (words.size() == 2 && words[0] == "get") {
        if (auto value = CacheManager::sharedManager()->getObjectForKey(words[1])) {
            // A stored text that is not UTF-8 prints with U+FFFD in place of its bad bytes.
            const std::string text = platform::printableText(
                value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            std::printf("%s\n", text.c_str());
        }
        return 0;
    }
    if (words.size() == 3 && words[0] == "set") {
        auto value = nlohmann::json::parse(words[2], nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) {
            std::fprintf(stderr, "cachectl: the value is not valid JSON\n");
            return 1;
        }
        if (auto error = CacheManager::sharedManager()->setObjectForKey(words[1], std::move(value))) {
            std::fprintf(stderr, "cachectl: not stored: %s\n", error->c_str());
            return 1;
        }
        return 0;
    }
    printUsage(stderr);
    return 2;
}
