#pragma once
// What the command-line programs (zkx, orbelin) share to run a job on the
// main run loop: a bounded run time and the clean end at Ctrl-C or SIGTERM.
//
//   platform::runMainLoop(seconds, [] { platform::RunLoop::stop(); });
//
// Main thread only. Throws std::system_error when the signal watcher cannot
// be made.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whether a command-line argument asks for the program's usage: "-h" or "--help" (which the
// programs print on standard output, exiting 0).
bool isHelpOption(std::string_view argument);

// The longest run a program accepts: a week, in seconds.
constexpr double kMaximumRunSeconds = 7 * 24 * 3600;

// The value of a --seconds option: a number above 0 and at most
// kMaximumRunSeconds; otherwise none, after a line on standard error that
// starts with `program` ("zkx play").
std::optional<double> secondsOption(const std::string& program, const std::string& text);

// Makes the sink that a --sink option describes ("null", "wav:FILE", "pulse",
// "alsa", "auto") the one every audio output uses; false, after a line on
// standard error, for a description that names none.
bool chooseSinkOption(const std::string& program, const std::string& description);

// Runs the main run loop until it is stopped. After `seconds` (0: no limit),
// and at an interrupt (Ctrl-C) or termination signal, `onEnd` runs on the main
// queue: it ends the job the normal way (closing its files) and stops the
// loop. A second signal ends the process as usual.
void runMainLoop(double seconds, std::function<void()> onEnd);

}  // namespace platform
