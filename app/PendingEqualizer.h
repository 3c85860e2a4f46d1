#pragma once
// The equaliser sheet as the players open it, until the equaliser issue builds it: a placeholder
// screen presented over whatever the key window shows, closed by its button. Test ids of
// PlaceholderViewController.h with the name "equalizer".
//
// Class operations only. Main thread only. Nothing here throws but std::bad_alloc.

class PendingEqualizer {
public:
    PendingEqualizer() = delete;

    // Nothing without a key window with a root screen.
    static void openPopupWithDismissCompletionHandler();
};
