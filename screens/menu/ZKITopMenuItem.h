#pragma once
// The row of a chart song, or of a song the user kept (ENTMusic): the artist as its subtitle. The
// list shows its rank beside it.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "ZKXDataProvider/entities/ENTTop.h"
#include "screens/menu/ZKIStreamableMenuItem.h"

class ZKITopMenuItem : public ZKIStreamableMenuItem {
public:
    explicit ZKITopMenuItem(std::shared_ptr<ENTTop> song) : ZKIStreamableMenuItem(std::move(song)) {
        setMenuItemSubTitle(streamableObject()->subTitle());
    }

    static std::shared_ptr<ZKITopMenuItem> topMenuItemWithMusicContent(std::shared_ptr<ENTTop> song) {
        return std::make_shared<ZKITopMenuItem>(std::move(song));
    }

    int accessoryKind() const override { return kFavoriteToggle; }
};
