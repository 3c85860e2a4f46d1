#pragma once
// What a binary property list would become once read, found out from its bytes before libplist
// reads it. An object may be referred to from many places and the reader builds a copy for each
// reference, so a file of a few hundred bytes whose every level names the one below twice would
// grow to gigabytes, or nest deep enough to exhaust the stack; a text holding NUL is taken by the
// reader but aborts the process when it is read back as a dictionary key.
//
// The check follows every reference from the root, as the reader does, counting each object and
// the bytes of its texts and data once per reference; each object is looked at once (its counts
// are kept), so the check takes time in proportion to the file.
//
// Pure functions: any thread; nothing throws but std::bad_alloc.

#include <cstdint>
#include <string_view>

namespace platform {

class BinaryPropertyListCheck {
public:
    struct Limits {
        // Objects read, counted once per reference (dictionary keys included).
        std::uint64_t objects;
        // Bytes of the texts and data read, counted once per reference.
        std::uint64_t bytes;
        // Arrays and dictionaries inside one another, the root at depth 0.
        int depth;
    };

    // False when `bytes` is a binary property list that reads as more than `limits` allow, whose
    // references loop or lead nowhere, or that holds a text with NUL in it; true otherwise (also
    // for anything that is not a binary property list: the reader judges that).
    static bool staysWithin(std::string_view bytes, const Limits& limits);
};

}  // namespace platform
