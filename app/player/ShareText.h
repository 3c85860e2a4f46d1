#pragma once
// The text the full player shares for an item, in the user's language. The station it names is the
// last one played (looked up again in the catalogue), whatever is shown; when none is known, the
// station shown (or, under a chart song, the one playing). It ends with the product's short link (the
// configuration's "share"."short_link"), which the English texts leave out:
// - none or a station: "I'm listening to <station> with Orbelin!";
// - a chart song while a station is the current item: "I’m listening to this amazing music <song> on
//   <station> with Orbelin!", otherwise "I'm listening to <song> with Orbelin!";
// - an application music track: "I’m listening to this amazing music <song> with Orbelin!";
// - anything else, or a text that would hold an empty name: the empty string (nothing to share).
//
// Class operations only. Main thread only (it reads the sound manager). Nothing throws but
// std::bad_alloc and what the catalogue's lookup throws.

#include <memory>
#include <string>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"

class ShareText {
public:
    ShareText() = delete;

    static std::string shareMessage(const std::shared_ptr<ENTStreamableObject>& object);
    // The product's short link that every text ends with.
    static std::string shareLink();
};
