/*
 * Makes an error's display text: an empty description still counts as one, while a non-string
 * entry falls back to domain and code.
 */
#include "platform/Error.h"

namespace platform {

std::string Error::localizedDescription() const {
    if (userInfo.is_object()) {
        auto found = userInfo.find(kLocalizedDescriptionKey);
        if (found != userInfo.end() && found->is_string()) return found->get<std::string>();
    }
    return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

}  // namespace platform
