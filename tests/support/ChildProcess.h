#pragma once
// A helper program run by a test fixture (icecast2, an ffmpeg source): started
// from an argument list, never through a shell, as the leader of a process group
// of its own, so that stopping it also stops whatever it started.
//
// The child's standard input is /dev/null; its output and errors are appended to
// a log file, which fixtures quote when the program misbehaves. The child gets
// SIGKILL if the thread that started it dies, so even a test that crashes leaves
// no program behind (unless the program changes its own user: run it as that
// user instead). Start children from a thread that outlives them, normally the
// test's own.
//
// Not thread-safe: one thread owns the object.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zkxtest {

class ChildProcess {
public:
    // Another user for the child of a process running as root.
    struct User {
        uid_t uid;
        gid_t gid;
    };

    // Runs arguments[0], looked up in PATH when it holds no '/', as `user` when
    // given. Throws std::system_error when the program cannot be started.
    ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& logFile,
                 std::optional<User> user = std::nullopt);
    // stop().
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // False once the program has exited (it is then reaped).
    bool running();
    // Whether the program exited by itself with status 0; false while it runs
    // and after stop() ended it.
    bool succeeded() const { return reaped_ && exitedCleanly_; }
    // How the program ended, for an error message: "still running", "exited with status N" or
    // "ended by signal N (NAME)".
    std::string howItEnded() const;
    // Sends SIGTERM to the process group, waits for the program's exit (at most
    // `grace`), sends SIGKILL to what is left of the group, and reaps the program.
    // Does nothing when it has already stopped.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(2)) noexcept;

    // A descriptor that turns readable (poll's POLLIN) once the program has
    // exited, for waiting on that event beside others; -1 when the kernel offers
    // none. Owned by this object.
    int exitDescriptor() const { return exitFd_; }

    // The full path of an executable found in PATH, or of `name` itself when it
    // holds a '/'; nothing when there is no such executable.
    static std::optional<std::filesystem::path> findProgram(std::string_view name);

private:
    pid_t pid_ = -1;
    int exitFd_ = -1;
    bool reaped_ = false;
    bool exitedCleanly_ = false;
    int status_ = 0;  // waitpid's, once reaped by running()
};

}  // namespace zkxtest
