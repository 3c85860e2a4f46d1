#pragma once
// Runs a program of the build's bin folder as a person runs it from a shell, for the tool tests.

#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zkxtest {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally
    std::string output;
    // The lines of the output that are JSON, parsed.
    std::vector<nlohmann::json> lines;
};

// `tool` (a name in the build's bin folder) with `arguments`, each quoted for the shell, after the
// shell text `prefix` (limits, a wrapper command), its standard error dropped.
inline ToolRun runTool(const std::string& tool, const std::vector<std::string>& arguments,
                       const std::string& prefix = "") {
    std::string command = prefix + std::string(ZKX_TOOLS_DIR) + "/" + tool;
    for (const auto& argument : arguments) {
        std::string quoted = "'";
        for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " " + quoted + "'";
    }
    ToolRun run;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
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

inline ToolRun runZkx(const std::vector<std::string>& arguments, const std::string& prefix = "") {
    return runTool("zkx", arguments, prefix);
}

}  // namespace zkxtest
