#pragma once
// The head of an HTTP answer as a request hands it to its delegate. A plain
// value: thread-safe to copy and read.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HTTPURLResponse {
    // The address that answered, after any redirects.
    std::string URL;
    long statusCode = 0;
    // The length the answer announced; -1 when it announced none.
    std::int64_t expectedContentLength = -1;
    // Header fields in the order they came.
    std::vector<std::pair<std::string, std::string>> allHeaderFields;

    // The first value of the header `name`, matched without regard to case; "" when absent.
    std::string valueForHTTPHeaderField(std::string_view name) const;
};
