#pragma once
// The font addition: the name of the application's main font as the code has always spelt it. Nothing
// calls it; the typeface classes name their fonts themselves (QuicksandTypeface.h).
//
// Any thread; nothing throws but std::bad_alloc.

#include <string>

class OrbelinFont {
public:
    OrbelinFont() = delete;

    // "QuickSand Regular".
    static std::string zki_mainFont();
};
