#pragma once
// The start of a PNG file of a given size: as much as the image loader reads of a picture (its
// signature and header), for servers of test pictures that are never drawn.

#include <string>

namespace zkxtest {

inline std::string pngHeaderOf(unsigned width, unsigned height) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((side >> shift) & 0xff);
    }
    return png + std::string(64, '\0');
}

}  // namespace zkxtest
