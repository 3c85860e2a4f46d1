// The ads script as `orbelin ui --ads-script` reads it: any bytes give either answers within their
// bounds or the script's own error naming a line, nothing else.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sdk/AdScriptFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        for (const auto& [network, script] : sdk::AdScriptFile::parse(text)) {
            if (!std::isfinite(script.delay) || script.delay < 0 || script.delay > 86400) std::abort();
            if (!script.customEvent.empty() && !network.empty() && !network.starts_with("admob"))
                std::abort();
        }
    } catch (const sdk::AdScriptFile::Error& error) {
        const std::string_view what = error.what();
        if (size <= sdk::AdScriptFile::kMaxBytes && !what.starts_with("line ")) std::abort();
    }
    return 0;
}
