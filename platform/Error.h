#pragma once
// The system's error object: a domain, an integer code and user information, whose
// kLocalizedDescriptionKey entry is the text shown to the user. Build one with
// Utils::errorWithDomain() (platform/Utils.h). A plain value: thread-safe to copy and read; nothing
// here throws except std::bad_alloc.

#include <nlohmann/json.hpp>
#include <string>

namespace platform {

struct Error {
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

    std::string domain;
    long code = 0;
    nlohmann::json userInfo = nlohmann::json::object();

    // The user information's localised description when it holds a text, otherwise a generic
    // sentence naming the domain and code.
    std::string localizedDescription() const;

    bool operator==(const Error&) const = default;
};

}  // namespace platform
