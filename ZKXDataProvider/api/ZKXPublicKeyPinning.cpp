/*
 * Decodes configured pin texts into a set of digests and has them checked during a curl handle's
 * TLS handshake. fromSetting builds the set through parsePin, and install hands curl a callback
 * together with `this`. When curl sets up its SSL_CTX, onSslContext passes that same pointer on to
 * verifyChain, which OpenSSL then calls in place of its own verification. The object crosses both
 * C interfaces as a void*, so it must stay at its address while the handle is in use.
 */
#include "ZKXDataProvider/api/ZKXPublicKeyPinning.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/Log.h"

namespace {

constexpr std::string_view kPinPrefix = "sha256//";

// SHA-256 of the certificate's DER SubjectPublicKeyInfo; none when it cannot be encoded.
std::optional<ZKXPublicKeyPinning::Digest> publicKeyDigest(X509* certificate) {
    X509_PUBKEY* key = X509_get_X509_PUBKEY(certificate);
    if (!key) return std::nullopt;
    // A null output pointer makes i2d_X509_PUBKEY allocate the buffer, so it is released with
    // OPENSSL_free whether or not the hashing succeeds.
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(key, &der);
    if (length <= 0) return std::nullopt;
    ZKXPublicKeyPinning::Digest digest{};
    unsigned int size = 0;
    const bool hashed =
        EVP_Digest(der, static_cast<std::size_t>(length), digest.data(), &size, EVP_sha256(), nullptr) == 1 &&
        size == digest.size();
    OPENSSL_free(der);
    if (!hashed) return std::nullopt;
    return digest;
}

// Replaces OpenSSL's chain verification for the connection: the normal verification first (which
// keeps curl's trust settings), then the pins against every certificate of the verified chain.
int verifyChain(X509_STORE_CTX* store, void* argument) {
    const int verified = X509_verify_cert(store);
    // The failure is passed on as it is, which keeps the error that OpenSSL stored for it.
    if (verified <= 0) return verified;
    const auto* pinning = static_cast<const ZKXPublicKeyPinning*>(argument);
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(store);
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
        // One match anywhere in the chain is enough, so a pin may name an intermediate or root key
        // as well as the server's own. A certificate without a digest is passed over.
        auto digest = publicKeyDigest(sk_X509_value(chain, i));
        if (digest && pinning->isPinned(*digest)) return 1;
    }
    // The normal verification has succeeded by now, so the store needs an error of its own to
    // explain the refusal.
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

CURLcode onSslContext(CURL*, void* context, void* pinning) noexcept {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), &verifyChain, pinning);
    return CURLE_OK;
}

}  // namespace

// A pin has 8 + 44 = 52 characters with exactly one '=' at the end: 43 base64 characters carry 258
// bits, enough for the 256 of the digest.
std::optional<ZKXPublicKeyPinning::Digest> ZKXPublicKeyPinning::parsePin(const std::string& text) {
    // 32 bytes are 44 base64 characters, the last one padding.
    if (text.size() != kPinPrefix.size() + 44 || text.compare(0, kPinPrefix.size(), kPinPrefix) != 0 ||
        text.back() != '=' || text[text.size() - 2] == '=') {
        return std::nullopt;
    }
    const auto* encoded = reinterpret_cast<const unsigned char*>(text.data() + kPinPrefix.size());
    // EVP_DecodeBlock decodes the padding as zero bytes: 33 bytes for 44 characters.
    unsigned char decoded[33];
    // The result is -1 for characters outside the base64 alphabet. Only the first 32 of the 33
    // bytes belong to the digest.
    if (EVP_DecodeBlock(decoded, encoded, 44) != 33) return std::nullopt;
    Digest digest{};
    std::copy(decoded, decoded + digest.size(), digest.begin());
    return digest;
}

ZKXPublicKeyPinning ZKXPublicKeyPinning::fromSetting(const nlohmann::json& pins) {
    ZKXPublicKeyPinning pinning;
    if (pins.is_null()) return pinning;
    if (!pins.is_array()) {
        // A setting that is there but unreadable must not turn pinning off.
        platform::log("ZKXPublicKeyPinning: the pinned keys are not a list; no server will be accepted");
        pinning.enabled_ = true;
        return pinning;
    }
    for (const auto& pin : pins) {
        // Set before the entry is parsed, so a list of nothing but malformed pins leaves pinning
        // on with an empty set.
        pinning.enabled_ = true;
        auto digest = pin.is_string() ? parsePin(pin.get<std::string>()) : std::nullopt;
        if (digest) {
            pinning.pins_.insert(*digest);
        } else {
            platform::log(
                "ZKXPublicKeyPinning: skipping a pinned key that is not \"sha256//\" and a "
                "base64 SHA-256 digest: %s",
                pin.dump().c_str());
        }
    }
    return pinning;
}

void ZKXPublicKeyPinning::install(platform::curl::CurlEasy& easy) const {
    if (!enabled_) return;
    easy.setOption(CURLOPT_SSL_SESSIONID_CACHE, 0L);
    easy.setOption(CURLOPT_SSL_CTX_FUNCTION, &onSslContext);
    // The cast only satisfies curl's void* parameter; verifyChain reads the object back as const.
    easy.setOption(CURLOPT_SSL_CTX_DATA, static_cast<void*>(const_cast<ZKXPublicKeyPinning*>(this)));
}
