/*
 * Holds the copied text in one shared object; a copy replaces the text and then raises the count.
 */
#include "platform/ui/app/Pasteboard.h"

#include "platform/ui/views/MainThread.h"

namespace ui {

std::shared_ptr<Pasteboard> Pasteboard::general() {
    return platform::SharedInstance<Pasteboard>::get([] { return std::make_shared<Pasteboard>(); });
}

void Pasteboard::setString(std::string text) {
    assertMainThread();
    string_ = std::move(text);
    ++changeCount_;
}

}  // namespace ui
