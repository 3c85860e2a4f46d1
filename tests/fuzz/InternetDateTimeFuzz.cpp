// Feeds arbitrary texts to the feed date reader: it must never fault, and any date it gives must
// read the same again when written back as RFC 3339 in UTC.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/InternetDateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace std::chrono;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto date = InternetDateTime::dateFromAllFormats(text);
    if (!date) return 0;
    const auto day = floor<days>(*date);
    const year_month_day civil(day);
    const hh_mm_ss time(*date - day);
    char written[64];
    std::snprintf(written, sizeof written, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%09ldZ", int(civil.year()),
                  unsigned(civil.month()), unsigned(civil.day()), long(time.hours().count()),
                  long(time.minutes().count()), long(time.seconds().count()),
                  long(time.subseconds().count()));
    if (InternetDateTime::dateFromRFC3339String(written) != date) std::abort();
    return 0;
}
