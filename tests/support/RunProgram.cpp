/*
 * Starts a child program with posix_spawnp, collects what it writes and reaps it with waitpid.
 * Both public functions go through spawnProgram, which wires the child's standard streams and
 * closes the parent's write ends, so that end of file means no process holds the pipe open for
 * writing. One gathers output and errors whole with poll; the other reads output by line while the
 * errors go to a file. Reading to the end comes before waiting, since a child blocked on a full
 * pipe would not exit.
 */
#include "tests/support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

extern char** environ;

namespace zkxtest {

namespace {

[[noreturn]] void throwErrno(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Owns both ends; -1 marks an end already closed or handed on, which the destructor skips.
// O_CLOEXEC keeps the descriptors out of other programs started meanwhile, which could otherwise
// hold a write end open and delay end of file.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throwErrno(errno, "pipe2");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        if (read >= 0) close(read);
        if (write >= 0) close(write);
    }
};

// Starts the program with `input` (or /dev/null) as its input, `out` as its output and `err` (or
// the file `errorFile`, or /dev/null without either) as its errors, in `directory` when one is
// given; closes the parent's copies of the pipes' write ends.
pid_t spawnProgram(const std::vector<std::string>& arguments, Pipe& out, Pipe* err,
                   const std::filesystem::path& directory = {}, const std::filesystem::path& input = {},
                   int errorFile = -1) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.empty() ? "/dev/null" : input.c_str(),
                                     O_RDONLY, 0);
    // The duplicate made by dup2 lacks the close-on-exec flag, so it survives the exec while the
    // original pipe ends do not.
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    if (err)
        posix_spawn_file_actions_adddup2(&actions, err->write, STDERR_FILENO);
    else if (errorFile >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorFile, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Actions run in order, so a relative input path was already opened from the parent's
    // directory, while a relative program path with a '/' is resolved from the new one.
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throwErrno(spawned, "posix_spawnp");
    for (Pipe* pipe : {&out, err}) {
        if (!pipe) continue;
        close(pipe->write);
        pipe->write = -1;
    }
    return pid;
}

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& arguments, const ProgramOptions& options) {
    Pipe out, err;
    const pid_t pid = spawnProgram(arguments, out, &err, {}, options.input);

    ProgramRun run;
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    // Both pipes are served together: reading one to its end first could leave the child blocked
    // on the other.
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll skips negative descriptors, so a finished pipe no longer wakes the loop;
                // the Pipe object still closes the real one.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

int runProgramByLine(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                     const std::function<void(const std::string& line, pid_t program)>& onLine,
                     int* endingSignal) {
    Pipe out;
    // The errors go to an unnamed file, read only when a signal ended the program (a sanitizer's
    // report, say), so that the failure tells why.
    char errorsName[] = "/tmp/zkx-program-errors-XXXXXX";
    const int errors = mkostemp(errorsName, O_CLOEXEC);
    // The unlinked file lives on through its open descriptors and vanishes when the last one
    // closes.
    if (errors >= 0) unlink(errorsName);
    const pid_t pid = spawnProgram(arguments, out, nullptr, directory, {}, errors);

    FILE* lines = fdopen(out.read, "r");
    if (lines) {
        out.read = -1;  // the stream owns it now
        // A line longer than 8191 bytes reaches onLine in pieces.
        char buffer[8192];
        while (fgets(buffer, sizeof buffer, lines)) onLine(buffer, pid);
        fclose(lines);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (errors >= 0) {
        if (WIFSIGNALED(status)) {
            std::fprintf(stderr, "%s ended by signal %d; the end of its errors:\n", arguments[0].c_str(),
                         WTERMSIG(status));
            // The child's writes moved the offset it shares with this descriptor, so it is set
            // again before reading: of 20000 bytes the last 16384 are shown, from offset 3616.
            constexpr off_t kTail = 16 * 1024;
            const off_t size = lseek(errors, 0, SEEK_END);
            lseek(errors, size > kTail ? size - kTail : 0, SEEK_SET);
            char buffer[4096];
            ssize_t n;
            while ((n = read(errors, buffer, sizeof buffer)) > 0) std::fwrite(buffer, 1, n, stderr);
        }
        close(errors);
    }
    if (endingSignal) *endingSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zkxtest
