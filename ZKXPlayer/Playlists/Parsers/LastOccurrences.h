#pragma once
// Where each of many short texts last occurs in one long text: what
// text.rfind(needle) gives for every needle, without its cost of a scan of the
// whole text per needle (a feed of thousands of items would take seconds).
// Needles are grouped by length and every group is found in one backward pass
// with a rolling hash; a hit is confirmed byte by byte, so collisions cost
// time, never a wrong answer.
//
// Pure; any thread; nothing throws but std::bad_alloc.

#include <cstddef>
#include <string_view>
#include <vector>

namespace ZKX::Player::Playlists::Parsers {

// One position per needle, std::string_view::npos when it does not occur.
// An empty needle gives the text's size, as rfind does.
std::vector<std::size_t> LastOccurrences(std::string_view text, const std::vector<std::string_view>& needles);

}  // namespace ZKX::Player::Playlists::Parsers
