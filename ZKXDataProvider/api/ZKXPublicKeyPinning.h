#pragma once
// Public-key pinning of the web-service clients. With pins, a server is accepted only when its
// certificate chain passes the normal verification (trusted chain, then curl's host-name check)
// and at least one certificate of the verified chain carries a pinned public key: the SHA-256
// digest of the certificate's DER SubjectPublicKeyInfo equals a pin. The check runs inside
// OpenSSL's chain verification during the TLS handshake, so a refused server never receives a
// byte of the request (nor its token). Without pins only the normal verification applies.
//
// Pins are written the way curl writes them: "sha256//" followed by the base64 text of the
// 32-byte digest ("sha256//r/mIkG3eEpVdm+u/ko/cwxzOMo1bk4TyHIlByibiA5E="). A list that names
// pins but holds no valid one matches no server, so every connection fails.
//
// A plain value: copy it freely and read it from any thread. install() throws platform::curl::CurlError when
// libcurl refuses an option (a libcurl built without OpenSSL); the rest throws only
// std::bad_alloc.

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>

#include "platform/curl/CurlEasy.h"

class ZKXPublicKeyPinning {
public:
    using Digest = std::array<unsigned char, 32>;

    // No pins: pinning is off.
    ZKXPublicKeyPinning() = default;

    // The pins of a setting: a JSON list of pin texts. Null or an empty list turns pinning off;
    // an entry that is not a valid pin is skipped with a console line.
    static ZKXPublicKeyPinning fromSetting(const nlohmann::json& pins);

    // The digest of a pin text, none when it is not one.
    static std::optional<Digest> parsePin(const std::string& text);

    bool isEnabled() const noexcept { return enabled_; }
    bool isPinned(const Digest& digest) const { return pins_.count(digest) > 0; }

    // Adds the check to the TLS set-up of `easy` and turns TLS session reuse off (a resumed
    // session is not verified again). Nothing when pinning is off. `this` must outlive every
    // transfer of `easy`.
    void install(platform::curl::CurlEasy& easy) const;

private:
    bool enabled_ = false;
    std::set<Digest> pins_;
};
