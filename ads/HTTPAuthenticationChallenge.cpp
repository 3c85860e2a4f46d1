/*
 * Passes one answer to the responder, whichever of the three public calls or the destructor comes
 * first.
 */
#include "ads/HTTPAuthenticationChallenge.h"

#include <utility>

#include "platform/runloop/RunCatching.h"

HTTPAuthenticationChallenge::HTTPAuthenticationChallenge(ProtectionSpace space, int previousFailureCount,
                                                         Responder responder)
    : space_(std::move(space)),
      previousFailureCount_(previousFailureCount),
      responder_(std::move(responder)) {}

HTTPAuthenticationChallenge::~HTTPAuthenticationChallenge() {
    // Does nothing once answered. The wrapper around the call keeps an exception from the
    // responder from leaving the destructor, which would end the program.
    platform::runCatching("HTTPAuthenticationChallenge", [this] { cancel(); });
}

void HTTPAuthenticationChallenge::useCredential(Credential credential) {
    answer(Disposition::UseCredential, std::move(credential));
}

void HTTPAuthenticationChallenge::continueWithoutCredential() {
    answer(Disposition::ContinueWithoutCredential, std::nullopt);
}

void HTTPAuthenticationChallenge::cancel() {
    answer(Disposition::Cancel, std::nullopt);
}

void HTTPAuthenticationChallenge::answer(Disposition disposition,
                                         const std::optional<Credential>& credential) {
    if (!responder_) return;
    // Emptied before the call, so that a second answer made from within the responder finds
    // nothing to invoke.
    Responder responder = std::exchange(responder_, nullptr);
    responder(disposition, credential);
}
