#pragma once
// The base of everything that can take part in input: views, view controllers, the application and
// its delegate. It holds the one first responder (the object that takes typed text and the
// keyboard: Keyboard.h), and it is the common type of the owner handed to a nib (Nib.h).
//
// Main thread only. Nothing here throws.

namespace ui {

class Responder {
public:
    Responder() = default;
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    virtual bool canBecomeFirstResponder() const { return false; }
    // Whether this takes typed text while it is the first responder (the keyboard shows).
    virtual bool takesTypedText() const { return false; }
    // Makes this the first responder when it can (the previous one resigns); answers whether it is.
    bool becomeFirstResponder();
    // Answers true when this is no longer the first responder.
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // The current first responder, if any; it stops being one when it is destroyed.
    static Responder* firstResponder();

protected:
    // After this became the first responder, and after it stopped being one (the one before a new
    // first responder hears it first).
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace ui
