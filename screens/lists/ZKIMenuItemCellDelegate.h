#pragma once
// Told by a menu-item row after its favourite toggle added or removed the row's object. Both
// operations are optional.
//
// Main thread only.

#include "platform/Protocol.h"

class ZKIMenuItemCellDelegate : public platform::Protocol {
public:
    // "objectDidAddToFavorites"
    virtual void objectDidAddToFavorites() {}
    // "objectDidRemoveFromFavorites"
    virtual void objectDidRemoveFromFavorites() {}
};
