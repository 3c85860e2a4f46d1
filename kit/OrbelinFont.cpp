/*
 * Answers a fixed font name as a new string.
 */
#include "kit/OrbelinFont.h"

std::string OrbelinFont::zki_mainFont() {
    return "QuickSand Regular";
}
