// Service answers are read with parseBoundedJson: any text must either give a
// document no deeper than the limit or be refused, without crashing; a
// document it gives must survive a copy and a dump (both walk it recursively).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/text/BoundedJson.h"

namespace {

std::size_t depthOf(const nlohmann::json& value) {
    std::size_t deepest = 0;
    if (value.is_structured()) {
        for (const auto& item : value) deepest = std::max(deepest, depthOf(item));
        return deepest + 1;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = platform::parseBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    if (depthOf(*parsed) > platform::kMaximumJsonDepth) std::abort();
    nlohmann::json copy = *parsed;
    (void)copy.dump();
    return 0;
}
