#pragma once
// The id of a process that has ended (forked, exited and reaped), for files that name their writer:
// such a writer is known to be gone.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zkxtest {

inline pid_t endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace zkxtest
