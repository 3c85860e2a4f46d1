#pragma once
// Subcommands of the zkx developer tool register themselves here. Every
// subcommand prints JSON lines on standard output (one object per line and
// nothing else), diagnostics on standard error, and returns the exit code.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zkx {

using Args = std::vector<std::string>;
using CommandFn = std::function<int(Args args)>;

struct Command {
    std::string usage;
    CommandFn run;
};

std::map<std::string, Command>& commands();

// Registers a subcommand at static-initialisation time:
//   static zkx::Registration reg("version", "zkx version", runVersion);
struct Registration {
    Registration(const std::string& name, std::string usage, CommandFn run);
};

// Writes one JSON object as one line on standard output and flushes it, so
// that a reader sees events as they happen.
void emit(const nlohmann::json& object);

// Writes {"error": message, ...extra} and returns the failure exit code.
int fail(const std::string& message, nlohmann::json extra = nlohmann::json::object());

// Reads "--name value" from args (removing both); empty when absent.
std::string takeOption(Args& args, const std::string& name);
// Reads a lone "--flag" from args (removing it).
bool takeFlag(Args& args, const std::string& name);

}  // namespace zkx
