// Keyed archives read back from files: any bytes either decode to objects or are refused, without
// running away on reference loops; what decodes encodes and decodes again to the same objects.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/storage/KeyedArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::KeyedArchive;
    auto objects = KeyedArchive::decodeArray(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!objects) return 0;
    std::string again;
    try {
        again = KeyedArchive::encodeArray(*objects);
    } catch (const std::invalid_argument&) {
        return 0;  // a text holding NUL, which a property list cannot hold
    }
    if (KeyedArchive::decodeArray(again) != objects) std::abort();
    return 0;
}
