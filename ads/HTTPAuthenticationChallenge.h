#pragma once
// A server's request for a user name and password, handed to a request's
// delegate (HTTPRequestDelegate) to answer once: with a credential, without
// one (the server's 401 answer is then delivered as it came), or by
// cancelling the request. A challenge that goes away unanswered cancels.
//
// Only Basic and Digest challenges from the requested host over HTTPS become
// challenges; any other 401 answer is delivered as it came, so a credential
// never leaves over plain HTTP or to another host.
//
// Main queue only. Nothing throws but std::bad_alloc.

#include <functional>
#include <optional>
#include <string>

class HTTPAuthenticationChallenge {
public:
    enum class AuthenticationMethod { HTTPBasic, HTTPDigest };

    struct ProtectionSpace {
        std::string protocol;  // "https"
        std::string host;
        int port = 0;
        AuthenticationMethod authenticationMethod = AuthenticationMethod::HTTPBasic;
    };

    struct Credential {
        std::string user;
        std::string password;  // a secret: never logged
    };

    enum class Disposition { UseCredential, ContinueWithoutCredential, Cancel };
    // Receives the answer; the credential is set for UseCredential only.
    using Responder = std::function<void(Disposition, const std::optional<Credential>&)>;

    HTTPAuthenticationChallenge(ProtectionSpace space, int previousFailureCount, Responder responder);
    ~HTTPAuthenticationChallenge();
    HTTPAuthenticationChallenge(const HTTPAuthenticationChallenge&) = delete;
    HTTPAuthenticationChallenge& operator=(const HTTPAuthenticationChallenge&) = delete;

    const ProtectionSpace& protectionSpace() const { return space_; }
    // How many credentials this request has offered that the server refused.
    int previousFailureCount() const { return previousFailureCount_; }

    // The first answer counts; later ones do nothing.
    void useCredential(Credential credential);
    void continueWithoutCredential();
    void cancel();

private:
    void answer(Disposition disposition, const std::optional<Credential>& credential);

    const ProtectionSpace space_;
    const int previousFailureCount_;
    Responder responder_;  // empty once answered
};
