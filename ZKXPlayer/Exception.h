#pragma once
// The one exception type of the player core: a domain (an index into the
// table of domain names), a code and a message. Thread-safe to copy and read.

#include <stdexcept>
#include <string>

namespace ZKX {

enum class ExceptionDomain : int {
    AVFormat = 0,
    AudioStreamReader = 1,
    AudioStreamRecorder = 2,
    Playlists = 3,
};

class Exception : public std::runtime_error {
public:
    Exception(ExceptionDomain domain, int code, const std::string& message)
        : std::runtime_error(message), domain_(domain), code_(code) {}

    const char* message() const noexcept { return what(); }
    int code() const noexcept { return code_; }
    ExceptionDomain domain() const noexcept { return domain_; }
    // "ExceptionDomainAVFormat", "ExceptionDomainAudioStreamReader", ...
    const char* domainName() const noexcept { return domainName(domain_); }

    static const char* domainName(ExceptionDomain domain) noexcept;

private:
    ExceptionDomain domain_;
    int code_;
};

}  // namespace ZKX
