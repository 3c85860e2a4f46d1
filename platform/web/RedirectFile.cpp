/*
 * Writes the redirecting page when constructed and removes it when destroyed, so the object must
 * outlive the browser's reading of the file.
 */
#include "platform/web/RedirectFile.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/storage/AtomicFile.h"

namespace web {

RedirectFile::RedirectFile(const std::string& url) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path is refused, as it would depend on the working directory.
    if (!runtime || runtime[0] != '/')
        throw std::runtime_error("cannot open a browser: XDG_RUNTIME_DIR is not set to a folder");
    // The process id keeps instances running side by side from sharing a file.
    path_ = std::filesystem::path(runtime) / "orbelin" / ("ui-" + std::to_string(::getpid()) + ".html");
    // The address is ours (loopback, port, base64url token): nothing in it needs escaping.
    const std::string page =
        "<!doctype html>\n<meta charset=\"utf-8\">\n<meta name=\"referrer\" content=\"no-referrer\">\n"
        "<meta http-equiv=\"refresh\" content=\"0;url=" +
        url + "\">\n<title>Orbelin</title>\n";
    if (auto error = platform::AtomicFile::write(path_, page, 0600))
        throw std::runtime_error("cannot write " + path_.string() + ": " + *error);
}

RedirectFile::~RedirectFile() {
    // The overload with an error code does not throw on a failed removal, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace web
