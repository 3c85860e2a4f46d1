#pragma once
// Runs a program of the build's bin folder from an argument list, for the tool tests; reads what a
// stand-in of the cross-selling service heard.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TestServer.h"

namespace zkxtest {

// The path of `tool` in the build's bin folder.
inline std::string toolPath(const std::string& tool) {
    return std::string(ZKX_TOOLS_DIR) + "/" + tool;
}

inline const std::string kOrbelin = toolPath("orbelin");

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally
    std::string output;
    // The lines of the output that are JSON, parsed.
    std::vector<nlohmann::json> lines;
};

// `tool` (a name in the build's bin folder) with `arguments`, after the argument list `wrapper` (a
// program that runs the tool in changed surroundings), with `options`; its standard error is left out.
inline ToolRun runTool(const std::string& tool, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& wrapper = {}, const ProgramOptions& options = {}) {
    std::vector<std::string> command = wrapper;
    command.push_back(toolPath(tool));
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProgramRun program = runProgram(command, options);
    ToolRun run;
    run.exitCode = program.status;
    run.output = program.out;
    for (std::size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos;
         start = end + 1) {
        auto line =
            nlohmann::json::parse(run.output.substr(start, end - start), nullptr, /*allow_exceptions=*/false);
        if (!line.is_discarded()) run.lines.push_back(std::move(line));
    }
    return run;
}

inline ToolRun runZkx(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& wrapper = {}) {
    return runTool("zkx", arguments, wrapper);
}

// "m mb" (message and button) of each tracking ping the cross-selling service `server` received.
inline std::vector<std::string> crossSellingTrackingPings(const TestServer& server) {
    std::vector<std::string> tracking;
    for (const auto& ping : server.requestsTo("/API/Ping")) {
        if (ping.param("p") == "pt") tracking.push_back(ping.param("m") + " " + ping.param("mb"));
    }
    return tracking;
}

}  // namespace zkxtest
