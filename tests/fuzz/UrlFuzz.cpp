// Stream addresses come from playlists and the catalogue: any text must either
// parse and rebuild, or fail with the parser's own exceptions. A rebuilt text
// must parse again to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ZKXPlayer/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ZKX::Player::Url;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string rebuilt;
    try {
        Url url(text);
        url.host_version();
        rebuilt = url.text();
    } catch (const Url::parse_error&) {
        return 0;
    } catch (const Url::build_error&) {
        return 0;
    }
    Url again(rebuilt);
    if (again.text() != rebuilt) std::abort();
    return 0;
}
