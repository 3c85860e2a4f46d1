#pragma once
// A banner record. Nothing creates one; kept for the item kinds it names.
//
// Threads: plain value. Nothing throws.

#include <cstdint>
#include <optional>
#include <string>

class ENTBanner {
public:
    std::optional<std::int64_t> objectID;
    std::optional<std::string> imageURL;
    std::optional<std::string> link;
};
