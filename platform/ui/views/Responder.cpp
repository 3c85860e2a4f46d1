/*
 * Keeps the single first responder in one file-level pointer and points the keyboard at it
 * whenever it changes, including to none.
 */
#include "platform/ui/views/Responder.h"

#include "platform/ui/input/Keyboard.h"
#include "platform/ui/views/MainThread.h"

namespace ui {

namespace {

Responder* current = nullptr;

}  // namespace

Responder::~Responder() {
    // The resign hook is not called here, because the derived part of the object is already gone.
    if (current != this) return;
    current = nullptr;
    Keyboard::follow(nullptr);
}

bool Responder::becomeFirstResponder() {
    assertMainThread();
    if (current == this) return true;
    if (!canBecomeFirstResponder()) return false;
    Responder* previous = current;
    // The pointer moves before either hook runs, so both already see the new first responder.
    current = this;
    if (previous) previous->didResignFirstResponder();
    didBecomeFirstResponder();
    Keyboard::follow(current);
    return true;
}

bool Responder::resignFirstResponder() {
    assertMainThread();
    if (current != this) return true;
    current = nullptr;
    didResignFirstResponder();
    Keyboard::follow(current);
    return true;
}

bool Responder::isFirstResponder() const {
    return current == this;
}

Responder* Responder::firstResponder() {
    return current;
}

}  // namespace ui
