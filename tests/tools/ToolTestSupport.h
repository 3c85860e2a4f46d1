#pragma once
// Runs the zkx developer tool as a person would, for the tool tests.

#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zkxtest {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally
    std::vector<nlohmann::json> lines;
};

// Runs zkx with `arguments`, each quoted for the shell, after the shell text `prefix` (limits, a
// wrapper command), its standard error dropped; its exit code and the JSON lines it printed.
inline ToolRun runZkx(const std::vector<std::string>& arguments, const std::string& prefix = "") {
    std::string command = prefix + std::string(ZKX_TOOLS_DIR) + "/zkx";
    for (const auto& argument : arguments) {
        std::string quoted = "'";
        for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " " + quoted + "'";
    }
    ToolRun run;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    std::string output;
    char buffer[512];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        run.lines.push_back(nlohmann::json::parse(output.substr(start, end - start)));
    }
    return run;
}

}  // namespace zkxtest
