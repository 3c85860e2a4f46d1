#pragma once
// The general pasteboard: the text last copied, and how many copies were made, so that a reader
// tells a new copy from the one it has seen. The web renderer hands each new copy to its page, which
// puts it on the browser's clipboard (the person's own).
//
//     ui::Pasteboard::general()->setString("I'm listening to Jazz FM with Orbelin!");
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SharedInstance.h"

namespace ui {

class Pasteboard {
public:
    static std::shared_ptr<Pasteboard> general();
    using ScopedGeneralForTesting = platform::SharedInstance<Pasteboard>::ScopedReplacement;

    const std::string& string() const { return string_; }
    // Copies `text`, even the same text again: each copy counts.
    void setString(std::string text);
    std::uint64_t changeCount() const { return changeCount_; }

private:
    std::string string_;
    std::uint64_t changeCount_ = 0;
};

}  // namespace ui
