#pragma once
// Readers of the service's answers that the account, device and favourites requests share.
//
// Pure functions; any thread. Nothing throws.

#include <nlohmann/json.hpp>

#include "platform/text/JsonInteger.h"

namespace ZKUServiceAnswer {

// An answer object whose "error_code" is 0, a missing code (or a null, or a value that is not a
// number) counting as 0.
inline bool succeeded(const nlohmann::json& answer) {
    if (!answer.is_object()) return false;
    auto code = answer.find("error_code");
    if (code == answer.end() || !code->is_number()) return true;
    return code->get<double>() == 0;
}

// An id or timestamp of the service: a whole number, or a text holding only a decimal integer.
using platform::integerValue;

}  // namespace ZKUServiceAnswer
