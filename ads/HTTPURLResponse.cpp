/*
 * Scans the fields in order; the size check lets strncasecmp compare whole names without needing
 * terminators.
 */
#include "ads/HTTPURLResponse.h"

#include <strings.h>

std::string HTTPURLResponse::valueForHTTPHeaderField(std::string_view name) const {
    for (const auto& [field, value] : allHeaderFields) {
        if (field.size() == name.size() && strncasecmp(field.data(), name.data(), name.size()) == 0)
            return value;
    }
    return {};
}
