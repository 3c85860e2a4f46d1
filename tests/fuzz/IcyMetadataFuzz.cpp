// Feeds arbitrary bytes to the ICY metadata reader: the text must always be
// valid UTF-8, and the title must come out of it without faults.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ZKXPlayer/IcyMetadata.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = ZKX::Player::IcyMetadata::textFromBytes(bytes);
    if (!platform::isValidUtf8(text)) std::abort();
    (void)ZKX::Player::IcyMetadata::streamTitle(text);
    (void)ZKX::Player::IcyMetadata::streamTitle(bytes);
    return 0;
}
