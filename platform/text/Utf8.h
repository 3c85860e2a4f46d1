#pragma once
// UTF-8 validation for bytes that come from outside (files, streams, answers) before they become
// texts the rest of the system takes as UTF-8, and the form in which such texts may be printed on a
// terminal.

#include <string>
#include <string_view>

namespace platform {

// Whether `bytes` is well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// `text` as it may go to a terminal: control characters (C0, DEL and C1, which a terminal takes
// as commands: clearing the screen, colours, the bell, the window title) written as "\u00XX",
// JSON's escape, so that a JSON line stays JSON; bytes that are not UTF-8 become U+FFFD. Every
// outside text printed on the console goes through it. Throws std::bad_alloc only.
std::string printableText(std::string_view text);

}  // namespace platform
