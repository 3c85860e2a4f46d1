#pragma once
// The shared error helper and the helpers on the platform's arrays of values.
// Thread-safe; throws only std::bad_alloc.

#include <string>
#include <variant>
#include <vector>

#include "platform/Error.h"
#include "platform/text/URL.h"

namespace platform {

// An array of the values the system mixes in one list: texts and addresses.
using ArrayValue = std::variant<std::string, URL>;
using Array = std::vector<ArrayValue>;

}  // namespace platform

class Utils {
public:
    // An error with `domain` and `code` whose user information holds `description` as its localised
    // description. A missing description is passed as an empty text, which is kept as such.
    static platform::Error errorWithDomain(std::string domain, long code, std::string description);

    // Whether some element of `array` is a text equal to `text` (addresses never match).
    static bool containsString(const platform::Array& array, const std::string& text);
    // The addresses written by the texts of `array`, in order; elements that are not texts, and
    // texts that do not form an address, are skipped.
    static std::vector<platform::URL> URLStringsToNSURLsArray(const platform::Array& array);
};
