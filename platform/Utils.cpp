/*
 * Builds errors and picks the texts out of mixed arrays. An element holding a URL makes get_if
 * answer null, which is how addresses are passed over.
 */
#include "platform/Utils.h"

platform::Error Utils::errorWithDomain(std::string domain, long code, std::string description) {
    platform::Error error;
    error.domain = std::move(domain);
    error.code = code;
    error.userInfo[platform::Error::kLocalizedDescriptionKey] = std::move(description);
    return error;
}

bool Utils::containsString(const platform::Array& array, const std::string& text) {
    for (const auto& value : array) {
        if (const auto* string = std::get_if<std::string>(&value); string && *string == text) return true;
    }
    return false;
}

std::vector<platform::URL> Utils::URLStringsToNSURLsArray(const platform::Array& array) {
    std::vector<platform::URL> urls;
    for (const auto& value : array) {
        const auto* string = std::get_if<std::string>(&value);
        if (!string) continue;
        // Positions need not match the input: a valid text, a URL and an empty text give one
        // address.
        if (auto url = platform::URL::URLWithString(*string)) urls.push_back(std::move(*url));
    }
    return urls;
}
