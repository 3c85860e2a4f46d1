#pragma once
// Told by the phone stack of an embedded podcast-episodes list when the user leaves its first level,
// so that its holder (the content container) closes the list.
//
// Main thread only.

#include "platform/Protocol.h"

class ZKIPodcastListEpisodesDelegate : public platform::Protocol {
public:
    // "pressBackButton", optional.
    virtual void pressBackButton() {}
};
