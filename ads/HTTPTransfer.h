#pragma once
// Internal to HTTPRequest: one libcurl transfer of a request, run to its end on
// the calling thread (a worker queue of the request's own), telling an Events
// object what happens as it happens: the head of the answer, each piece of an
// answer kept in memory, the bytes received and sent, and how it ended.
//
// The answer goes to the settings' file when there is one; a file that cannot
// be created or written, or whose length differs from the announced one, ends
// the transfer as failed and is removed, as is the file of a cancelled or
// failed transfer. An answer kept in memory may hold kMaximumAnswerSize bytes.
//
// A 401 answer that offers Basic or Digest, over HTTPS from the host that was
// asked, is held back instead: the transfer ends as Challenged with the
// answer, for the request to try again with a credential or to deliver() it.
//
// Any thread; run and deliver never throw (failures become the outcome).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ads/HTTPAuthenticationChallenge.h"
#include "ads/HTTPURLResponse.h"
#include "platform/Error.h"

class HTTPTransfer {
public:
    static constexpr std::size_t kMaximumAnswerSize = std::size_t{16} << 20;

    struct Settings {
        std::string url;
        std::string method;
        std::vector<std::string> headerLines;  // "Name: value"
        std::optional<std::string> body;
        // How long to wait for the connection, and then for each next byte, on the
        // process clock (platform::Clock); at least a second.
        std::chrono::seconds timeout{10};
        std::optional<std::filesystem::path> file;
        // A PEM file of the authorities to trust instead of the system's; empty: the system's.
        std::string certificateAuthorityFile;
        // Offered to the server with this method only. A secret: never logged.
        std::optional<HTTPAuthenticationChallenge::Credential> credential;
        HTTPAuthenticationChallenge::AuthenticationMethod credentialMethod =
            HTTPAuthenticationChallenge::AuthenticationMethod::HTTPBasic;
    };

    struct Outcome {
        enum class Kind { Finished, Failed, Challenged };
        Kind kind = Kind::Finished;
        // Failed: why; none for a file whose length differs from the announced one.
        std::optional<platform::Error> error;
        // Challenged: what the server asks for, and its answer held back.
        std::optional<HTTPAuthenticationChallenge::ProtectionSpace> challenge;
        HTTPURLResponse heldResponse;
        std::string heldBody;
    };

    // Called on the transfer's thread, in this order: response, then data and
    // received for each piece (sent whenever body bytes go out), then finished
    // once, unless cancelled() turned true, after which nothing more is called.
    class Events {
    public:
        virtual ~Events() = default;
        virtual bool cancelled() const = 0;
        virtual void response(const HTTPURLResponse& response) = 0;
        // A piece of an answer kept in memory (none when it goes to a file).
        virtual void data(std::string piece) = 0;
        virtual void received(std::int64_t received, std::int64_t total) = 0;
        virtual void sent(std::int64_t sent, std::int64_t total) = 0;
        virtual void finished(Outcome outcome) = 0;
    };

    // Sends the request and takes its answer.
    static void run(const Settings& settings, Events& events) noexcept;
    // Takes an answer held back from a challenge as if it had just arrived.
    static void deliver(const Settings& settings, const HTTPURLResponse& response, const std::string& body,
                        Events& events) noexcept;
};
