#pragma once
// The per-run secret that every renderer address carries in its path: 32 bytes from the kernel's
// random source, base64url without padding (43 characters). Throws std::system_error when the
// kernel gives no randomness.

#include <string>

namespace web {

std::string randomToken();

}  // namespace web
