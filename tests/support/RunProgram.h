#pragma once
// Runs a program from an argument list (never through a shell) with /dev/null as its input, waits
// for it and gives back its standard output, its standard error and how it ended. For tests of the
// project's own tools.
//
// Thread-safe. Throws std::system_error when the program cannot be started.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zkxtest {

struct ProgramRun {
    std::string out;
    std::string err;
    // The exit status, or -1 when a signal ended the program.
    int status = -1;
};

// arguments[0] is the program's path.
ProgramRun runProgram(const std::vector<std::string>& arguments);

// Runs the program the same way, in `directory` (the test's own when empty), its standard error
// dropped, and hands each line of its standard output to `onLine` as it comes, with the program's
// process id (to send it a signal). Answers the exit status, or -1 when a signal ended it.
int runProgramByLine(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                     const std::function<void(const std::string& line, pid_t program)>& onLine);

}  // namespace zkxtest
