// Image bodies come from the network: any bytes must either be refused or give a type and a size of
// at least one pixel each way, reading nothing past the end. SVG reading gets the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/resources/ImageHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto header = ui::ImageHeader::raster(bytes)) {
        if (header->pixels.width < 1 || header->pixels.height < 1) std::abort();
    }
    if (auto header = ui::ImageHeader::svg(bytes)) {
        if (!(header->pixels.width > 0 && header->pixels.height > 0)) std::abort();
    }
    return 0;
}
