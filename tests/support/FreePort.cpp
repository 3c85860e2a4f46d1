/*
 * Binds a temporary TCP socket to loopback, reads back the port the kernel chose, and closes the
 * socket.
 */
#include "tests/support/FreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zkxtest {

int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to pick an unused port; getsockname then overwrites address with it.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved first, since close() may change errno.
        const int error = errno;
        close(fd);
        throw std::system_error(error, std::generic_category(), "bind 127.0.0.1:0");
    }
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace zkxtest
