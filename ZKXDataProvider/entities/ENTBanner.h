#pragma once
// A banner record. Nothing creates one; kept for the item kinds it names.
//
// Threads: plain value. Nothing throws.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ENTNative {
struct Banner;
}

class ENTBanner {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTBanner> createFromBanner(const ENTNative::Banner& record);

    std::optional<std::int64_t> objectID;
    std::optional<std::string> imageURL;
    std::optional<std::string> link;
};
