#pragma once
// The shared error helper. Thread-safe; throws only std::bad_alloc.

#include <string>

#include "platform/Error.h"

class Utils {
public:
    // An error with `domain` and `code` whose user information holds `description` as its localised
    // description. A missing description is passed as an empty text, which is kept as such.
    static platform::Error errorWithDomain(std::string domain, long code, std::string description);
};
