#include "platform/Utils.h"

platform::Error Utils::errorWithDomain(std::string domain, long code, std::string description) {
    platform::Error error;
    error.domain = std::move(domain);
    error.code = code;
    error.userInfo[platform::Error::kLocalizedDescriptionKey] = std::move(description);
    return error;
}
