#pragma once
// One address split into its RFC 3986 components (scheme, user information,
// host, port, path, query, fragment), checked and normalised, with the host
// replaceable and the text rebuilt from the components.
//
// Parsing is lazy: the first component access (or replace_host, or build)
// parses the text and throws Url::parse_error when it cannot be parsed; a
// failed parse changes nothing, so the next access fails the same way. text()
// answers the rebuilt, normalised address; building throws Url::build_error
// for components that cannot be written as an address.
//
// A plain value for one thread at a time: no locks, no shared state.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ZKX::Player {

class Url {
public:
    class parse_error : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };
    class build_error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    using QueryEntry = std::pair<std::string, std::string>;

    // host_version() values besides an IPvFuture literal's version digit.
    static constexpr uint8_t kRegisteredName = 0;
    static constexpr uint8_t kIPv4 = 4;
    static constexpr uint8_t kIPv6 = 6;
    static constexpr uint8_t kNoAuthority = 255;

    explicit Url(std::string text = {});

    // Lower case; empty without a scheme.
    const std::string& scheme() const;
    // Percent-decoded; empty without one.
    const std::string& user_info() const;
    // A registered name in lower case, an IPv4 literal as written, an IPv6
    // literal in canonical form without brackets, or the address part of an
    // IPvFuture literal.
    const std::string& host() const;
    // The digits as written; empty without a port.
    const std::string& port() const;
    // Percent-decoded, dot segments removed.
    const std::string& path() const;
    // Decoded entries in order ("+" is a space).
    const std::vector<QueryEntry>& query() const;
    // Percent-decoded.
    const std::string& fragment() const;
    // 255 without an authority, 0 for a registered name, 4 for IPv4, 6 for
    // IPv6, the version digit (0 to 15) for an IPvFuture literal.
    uint8_t host_version() const;

    // Fills the components from the text. Throws parse_error.
    void parse();

    // Replaces the host after checking it. `version_hint` 0, 4 or 6 means
    // "work out the kind from the text"; any other value makes the host an
    // IPvFuture address of that version. Throws parse_error.
    void replace_host(const std::string& host, uint8_t version_hint);

    // The address text, rebuilt first when the components changed. Throws
    // parse_error or build_error.
    const std::string& text() const;

    // Writes the text from the components. Throws parse_error or build_error.
    void build();

private:
    struct Components {
        std::string scheme;
        std::string user_info;
        std::string host;
        std::string port;
        std::string path;
        std::vector<QueryEntry> query;
        std::string fragment;
        uint8_t host_version = kNoAuthority;
        // An IPvFuture literal, told apart from the other kinds whose number
        // its version digit may share.
        bool future_host = false;
    };

    void ensureParsed() const;
    Components parseText() const;
    std::string buildText() const;

    mutable std::string text_;
    mutable Components parts_;
    mutable bool parsed_ = false;
    mutable bool text_current_ = false;
};

}  // namespace ZKX::Player
