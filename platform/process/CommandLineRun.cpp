/*
 * Gives a command-line program its option checks and its main loop with two ways to end. The
 * option functions report a bad value on standard error and leave the caller to stop. In the loop,
 * a signal and the time limit lead to the same callback, which must itself stop the loop.
 */
#include "platform/process/CommandLineRun.h"

#include <chrono>
#include <iostream>

#include "platform/audio/AudioSinkFactory.h"
#include "platform/process/TerminationSignals.h"
#include "platform/runloop/Cancelable.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"

namespace platform {

bool isHelpOption(std::string_view argument) {
    return argument == "-h" || argument == "--help";
}

std::optional<double> secondsOption(const std::string& program, const std::string& text) {
    try {
        size_t used = 0;
        const double seconds = std::stod(text, &used);
        // Requiring the whole text refuses "5abc", where the conversion uses only 1 of 4
        // characters. NaN fails both comparisons and infinity the upper one.
        if (used == text.size() && seconds > 0 && seconds <= kMaximumRunSeconds) return seconds;
    } catch (const std::exception&) {
    }
    std::cerr << program << ": --seconds takes a number of seconds above 0 and at most " << kMaximumRunSeconds
              << " (a week)\n";
    return std::nullopt;
}

bool chooseSinkOption(const std::string& program, const std::string& description) {
    if (audio::AudioSinkFactory::candidates(description).empty()) {
        std::cerr << program << ": unknown sink '" << description << "'\n";
        return false;
    }
    audio::AudioSinkFactory::setSinkDescription(description);
    return true;
}

void runMainLoop(double seconds, std::function<void()> onEnd) {
    TerminationSignals signals([onEnd](int) { onEnd(); });
    Cancelable deadline;
    if (seconds > 0) {
        deadline = Queue::main().after(
            std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)), onEnd);
    }
    RunLoop::run();
    // A signal may have stopped the loop first; without this the delayed call could still run
    // onEnd later.
    deadline.cancel();
}

}  // namespace platform
