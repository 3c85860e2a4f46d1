// The cross-selling service's answers: any body either parses to a JSON value or is refused, and
// cookie text taken from an answer goes into an address only as characters a query may hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "CWCrossSelling2/CWCrossSelling2ServerBridgeImp.h"

namespace {

bool mayStandInAQuery(std::string_view text) {
    constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?%";
    for (char c : text) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && kAllowed.find(c) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    auto answer = CWCrossSelling2ServerBridgeImp::answerFromBody(body);
    if (answer && answer->is_object()) {
        auto cookies = answer->find("cookies");
        if (cookies != answer->end() && cookies->is_string()) {
            auto text = CWCrossSelling2ServerBridgeImp::cookieTextForAddress(cookies->get<std::string>());
            if (text && !mayStandInAQuery(*text)) std::abort();
        }
    }
    // The raw body as cookie text too: the same promise for any bytes.
    if (auto text = CWCrossSelling2ServerBridgeImp::cookieTextForAddress(body);
        text && !mayStandInAQuery(*text))
        std::abort();
    return 0;
}
