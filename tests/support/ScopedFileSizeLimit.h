#pragma once
// For the life of the object, writes that would take any file of the process
// past `bytes` fail with EFBIG, as writes to a full disk fail; SIGXFSZ is
// ignored meanwhile so that such a write does not end the process. The limit
// is process-wide: use it while no other work of the test writes files.

#include <signal.h>
#include <sys/resource.h>

namespace zkxtest {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, savedHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t savedHandler_ = SIG_DFL;
};

}  // namespace zkxtest
