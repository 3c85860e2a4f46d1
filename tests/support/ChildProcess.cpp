#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zkxtest {
namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Tells the parent why the child cannot run its program.
[[noreturn]] void failChild(int errorPipe) {
    const int error = errno;
    (void)!write(errorPipe, &error, sizeof error);
    _exit(127);
}

// Between fork and exec only async-signal-safe calls are allowed: the parent
// has other threads, whose locks may be held forever in the child.
[[noreturn]] void execChild(const char* program, char* const* argv, int input, int output, int errorPipe,
                            pid_t parent, const std::optional<ChildProcess::User>& user) {
    auto fail = [errorPipe] { failChild(errorPipe); };
    if (setpgid(0, 0) != 0) fail();
    if (user && (setgroups(1, &user->gid) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0)) fail();
    // After the change of user, which would clear it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
    // The parent died before prctl took effect.
    if (getppid() != parent) _exit(127);
    if (dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0) {
        fail();
    }
    // The test process may ignore SIGPIPE or block signals; the program starts afresh.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Descriptors the parent opened without O_CLOEXEC (a test server's sockets)
    // must not live on in the child; the error pipe closes itself on exec.
    auto closeRange = [](unsigned first, unsigned last) {
        if (first > last || syscall(SYS_close_range, first, last, 0) == 0) return;
        for (unsigned fd = first; fd <= last && fd < 65536; ++fd) close(static_cast<int>(fd));
    };
    closeRange(STDERR_FILENO + 1, static_cast<unsigned>(errorPipe) - 1);
    closeRange(static_cast<unsigned>(errorPipe) + 1, ~0U);
    execv(program, argv);
    failChild(errorPipe);
}

}  // namespace

std::optional<std::filesystem::path> ChildProcess::findProgram(std::string_view name) {
    auto executable = [](const std::filesystem::path& path) { return access(path.c_str(), X_OK) == 0; };
    if (name.find('/') != std::string_view::npos) {
        if (executable(name)) return std::filesystem::path(name);
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view directories = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!directories.empty()) {
        const auto colon = directories.find(':');
        const std::string_view directory = directories.substr(0, colon);
        directories = colon == std::string_view::npos ? std::string_view() : directories.substr(colon + 1);
        if (directory.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(directory) / name;
        if (executable(candidate)) return candidate;
    }
    return std::nullopt;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& logFile,
                           std::optional<User> user) {
    if (arguments.empty()) throw std::invalid_argument("ChildProcess: no program");
    const auto program = findProgram(arguments[0]);
    if (!program) throwErrno(ENOENT, "ChildProcess: " + arguments[0]);

    Fd input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (input.get() < 0) throwErrno(errno, "open /dev/null");
    Fd output(open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (output.get() < 0) throwErrno(errno, "open " + logFile.string());
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throwErrno(errno, "pipe2");
    Fd errorRead(pipeFds[0]);
    Fd errorWrite(pipeFds[1]);

    // Everything the child needs is built before fork.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string programPath = program->string();
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ < 0) throwErrno(errno, "fork");
    if (pid_ == 0)
        execChild(programPath.c_str(), argv.data(), input.get(), output.get(), errorWrite.get(), parent,
                  user);

    // Also from here, so that stop() finds the group even if the child has not run yet.
    setpgid(pid_, pid_);
    // The system call: Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
    exitFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    errorWrite.reset();
    int childError = 0;
    ssize_t got;
    do {
        got = read(errorRead.get(), &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof childError) {
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
        close(exitFd_);
        throwErrno(childError, "ChildProcess: cannot run " + programPath);
    }
}

ChildProcess::~ChildProcess() {
    stop();
    if (exitFd_ >= 0) close(exitFd_);
}

bool ChildProcess::running() {
    if (reaped_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        exitedCleanly_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        status_ = status;
    }
    return !reaped_;
}

std::string ChildProcess::howItEnded() const {
    if (!reaped_) return "still running";
    if (WIFSIGNALED(status_)) {
        const char* name = sigdescr_np(WTERMSIG(status_));
        return "ended by signal " + std::to_string(WTERMSIG(status_)) + " (" + (name ? name : "?") + ")";
    }
    return "exited with status " + std::to_string(WEXITSTATUS(status_));
}

void ChildProcess::stop(std::chrono::milliseconds grace) noexcept {
    if (reaped_ || pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    // Waits for the exit without reaping it: while the leader is a zombie, its
    // group id cannot be reused, so the SIGKILL below reaches only what it left
    // behind.
    if (exitFd_ >= 0) {
        pollfd exited{.fd = exitFd_, .events = POLLIN, .revents = 0};
        while (poll(&exited, 1, static_cast<int>(grace.count())) < 0 && errno == EINTR) {
        }
    }
    kill(-pid_, SIGKILL);
    while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

}  // namespace zkxtest
