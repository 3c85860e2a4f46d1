#pragma once
// Runs a program of the build's bin folder the way a user runs it from a shell, and keeps what it
// printed: for the tests of the tools' command lines.

#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tooltest {

struct ToolRun {
    int exitCode = -1;
    std::string output;
    // The lines of the output that are JSON, parsed.
    std::vector<nlohmann::json> lines;
};

// `tool` (a name in the build's bin folder) with `arguments`, a shell text that needs no quoting;
// standard error is dropped.
inline ToolRun runTool(const std::string& tool, const std::string& arguments) {
    ToolRun run;
    FILE* pipe =
        popen((std::string(ZKX_TOOLS_DIR) + "/" + tool + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    for (std::size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos;
         start = end + 1) {
        auto line =
            nlohmann::json::parse(run.output.substr(start, end - start), nullptr, /*allow_exceptions=*/false);
        if (!line.is_discarded()) run.lines.push_back(std::move(line));
    }
    return run;
}

}  // namespace tooltest
