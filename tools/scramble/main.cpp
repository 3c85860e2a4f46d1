// zkx-scramble [--unscramble] [--settings FILE]
//
// Reads lines "RADIO_ID<TAB>STREAM_ID<TAB>TEXT" on standard input and writes
// "RADIO_ID<TAB>STREAM_ID<TAB>RESULT" on standard output: TEXT scrambled with
// the deployment's key (the stored form of a stream address), or with
// --unscramble the plain address of a stored TEXT. The key comes from the
// deployment settings beside the binaries, or from FILE. Empty lines are
// skipped; a malformed line stops the run with exit code 1.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "ZKXDataProvider/Obfuscation.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/process/CommandLineRun.h"

namespace {

std::optional<std::int64_t> parseId(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: zkx-scramble [--unscramble] [--settings FILE] < lines of RADIO\\tSTREAM\\tTEXT\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool unscramble = false;
    std::string settingsFile;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--unscramble") {
            unscramble = true;
        } else if (arg == "--settings" && i + 1 < argc) {
            settingsFile = argv[++i];
        } else if (platform::isHelpOption(arg)) {
            printUsage(stdout);
            return 0;
        } else {
            printUsage(stderr);
            return 2;
        }
    }
    auto settings = settingsFile.empty()
                        ? platform::DeploymentSettings::value("stream_obfuscation")
                        : platform::DeploymentSettings::readFile(settingsFile)["stream_obfuscation"];
    auto key = ObfuscationKey::fromSettings(settings);
    if (!key) {
        std::fprintf(stderr, "zkx-scramble: no valid \"stream_obfuscation\" in the deployment settings\n");
        return 1;
    }

    std::string line;
    for (long number = 1; std::getline(std::cin, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto firstTab = line.find('\t');
        auto secondTab = firstTab == std::string::npos ? firstTab : line.find('\t', firstTab + 1);
        std::optional<std::int64_t> radio, stream;
        if (secondTab != std::string::npos) {
            radio = parseId(std::string_view(line).substr(0, firstTab));
            stream = parseId(std::string_view(line).substr(firstTab + 1, secondTab - firstTab - 1));
        }
        if (!radio || !stream) {
            std::fprintf(stderr, "zkx-scramble: line %ld is not RADIO_ID<TAB>STREAM_ID<TAB>TEXT\n", number);
            return 1;
        }
        std::string_view text = std::string_view(line).substr(secondTab + 1);
        std::string result = unscramble ? Obfuscation::deObfuscate(text, *radio, *stream, *key)
                                        : Obfuscation::obfuscate(text, *radio, *stream, *key);
        std::cout << *radio << '\t' << *stream << '\t' << result << '\n';
    }
    return std::cout.flush() ? 0 : 1;
}
