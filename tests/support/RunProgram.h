#pragma once
// Runs a program from an argument list (never through a shell) with /dev/null (or a file) as its
// input, waits for it and gives back its standard output, its standard error and how it ended. The
// one way tests run a program to its end: the project's own tools, ffmpeg, plistutil, ...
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

struct ProgramOptions {
    // The program's standard input: this file, or /dev/null when empty.
    std::filesystem::path input;
};

// arguments[0] is the program's path, or a name looked up in PATH when it holds no '/'.
ProgramRun runProgram(const std::vector<std::string>& arguments, const ProgramOptions& options = {});

// Runs the program the same way, in `directory` (the test's own when empty), its standard error
// kept aside and shown only when a signal ended it, and hands each line of its standard output to `onLine` as
// it comes, with the program's process id (to send it a signal). Answers the exit status, or -1 when a signal
// ended it (that signal in `endingSignal` when given).
int runProgramByLine(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                     const std::function<void(const std::string& line, pid_t program)>& onLine,
                     int* endingSignal = nullptr);

}  // namespace zkxtest
