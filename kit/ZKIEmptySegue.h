#pragma once
// The storyboard transition whose perform does nothing: the source's prepareForSegue() receives its
// destination and does the work (the content container shows the screens it is handed this way).
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <string>

#include "platform/ui/controllers/Segue.h"

class ZKIEmptySegue {
public:
    ZKIEmptySegue() = delete;

    // The description a scene declares for such a transition to `destination`.
    static ui::SegueDescription named(std::string identifier, std::string destination);
};
