/*
 * Keeps one process-wide pointer to the first responder, which becoming, resigning and destruction
 * update.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/MainThread.h"

namespace ui {

namespace {

Responder* current = nullptr;

}  // namespace

Responder::~Responder() {
    // The pointer does not own its object, so it must be cleared here or it would dangle.
    if (current == this) current = nullptr;
}

bool Responder::becomeFirstResponder() {
    assertMainThread();
    if (current == this) return true;
    // A refusal leaves the present first responder in place.
    if (!canBecomeFirstResponder()) return false;
    current = this;
    return true;
}

bool Responder::resignFirstResponder() {
    assertMainThread();
    if (current == this) current = nullptr;
    return true;
}

bool Responder::isFirstResponder() const {
    return current == this;
}

Responder* Responder::firstResponder() {
    return current;
}

}  // namespace ui
