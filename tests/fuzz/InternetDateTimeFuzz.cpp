// Feeds arbitrary texts to the feed date reader: it must never fault, and any date it gives lies
// between the years 0 and 10000 (four-digit years, offsets under a day).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/InternetDateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace std::chrono;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto date = InternetDateTime::dateFromAllFormats(text)) {
        const auto earliest = sys_days{year(0) / 1 / 1} - days(1);
        const auto latest = sys_days{year(10000) / 1 / 1} + days(1);
        if (*date < earliest || *date > latest) std::abort();
    }
    return 0;
}
