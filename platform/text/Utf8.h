#pragma once
// UTF-8 validation for bytes that come from outside (files, streams, answers) before they become
// texts the rest of the system takes as UTF-8.

#include <string_view>

namespace platform {

// Whether `bytes` is well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view bytes);

}  // namespace platform
