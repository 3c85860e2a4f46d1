#pragma once
// The per-run secret that every renderer address carries in its path: 32 bytes from the kernel's
// random source, base64url without padding (43 characters). Throws std::system_error when the
// kernel gives no randomness.

#include <string>
#include <string_view>

namespace web {

std::string randomToken();

// Whether `a` and `b` are the same, compared in a time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace web
