// The watch socket cuts what a peer sends into lines with LineBuffer and reads each as bounded JSON:
// any bytes, in any chunks, must give only lines within the cap and without their end, or a refusal,
// without crashing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/localsocket/LineBuffer.h"
#include "platform/text/BoundedJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::size_t kCap = 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::LineBuffer lines(kCap);
    // The first byte chooses the chunk size, so that lines cross chunk borders in every way.
    const std::size_t chunk = size == 0 ? 1 : 1 + static_cast<std::size_t>(data[0]) % 17;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        if (!lines.append(bytes.substr(at, chunk))) return 0;
        while (auto line = lines.next()) {
            if (line->size() > kCap || line->find('\n') != std::string::npos) std::abort();
            (void)platform::parseBoundedJson(*line);
        }
    }
    return 0;
}
