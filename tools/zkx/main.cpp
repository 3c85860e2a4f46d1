/*
 * Holds the subcommand table, the helpers subcommands share for options and output, and the
 * program's entry point. Registration objects fill the table before main() starts; main() then
 * finds the command by its first argument and passes it the rest. Results and failures go to
 * standard output as JSON lines, while usage errors go to standard error with exit code 2.
 */
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "platform/process/CommandLineRun.h"
#include "platform/text/Utf8.h"
#include "tools/zkx/Command.h"

namespace zkx {

std::map<std::string, Command>& commands() {
    // A function-local static is built on first use, so registrations in other source files can
    // run in any order.
    static std::map<std::string, Command> table;
    return table;
}

Registration::Registration(const std::string& name, std::string usage, CommandFn run) {
    commands()[name] = Command{std::move(usage), std::move(run)};
}

void emit(const nlohmann::json& object) {
    // Invalid UTF-8 is replaced instead of making dump() throw, and the indent of -1 keeps the
    // object on one line.
    std::cout << platform::printableText(
                     object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
              << '\n'
              << std::flush;
}

int fail(const std::string& message, nlohmann::json extra) {
    extra["error"] = message;
    emit(extra);
    return 1;
}

// Removes the name and its value from args. A name in last place has no value: it stays in args,
// where a caller's count of positionals still sees it, and the result is empty, as for an absent
// option.
std::string takeOption(Args& args, const std::string& name) {
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end() || std::next(it) == args.end()) return {};
    // Copied before the erase, which would invalidate the iterator.
    std::string value = *std::next(it);
    args.erase(it, std::next(it, 2));
    return value;
}

bool takeFlag(Args& args, const std::string& name) {
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

}  // namespace zkx

static void printUsage(std::ostream& out = std::cerr) {
    out << "usage:\n";
    for (const auto& [name, command] : zkx::commands()) out << "  " << command.usage << '\n';
}

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage();
        return 2;
    }
    if (platform::isHelpOption(argv[1])) {
        printUsage(std::cout);
        return 0;
    }
    const auto& table = zkx::commands();
    auto it = table.find(argv[1]);
    if (it == table.end()) {
        std::cerr << "zkx: unknown command '" << argv[1] << "'\n";
        printUsage();
        return 2;
    }
    zkx::Args args(argv + 2, argv + argc);
    if (args.size() == 1 && platform::isHelpOption(args[0])) {
        std::cout << "usage: " << it->second.usage << '\n';
        return 0;
    }
    // An exception from a command becomes an ordinary error line and exit code 1.
    try {
        return it->second.run(args);
    } catch (const std::exception& e) {
        return zkx::fail(e.what());
    }
}
