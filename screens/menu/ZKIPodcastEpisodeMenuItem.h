#pragma once
// The row of a podcast episode, with the podcast's artwork and no accessory. Its subtitle is fixed
// when it is made: the release date in the device's short date style, or, for an episode without
// one, the episode's subtitle (its podcast's title).
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "screens/menu/ZKIStreamableMenuItem.h"

class ZKIPodcastEpisodeMenuItem : public ZKIStreamableMenuItem {
public:
    explicit ZKIPodcastEpisodeMenuItem(std::shared_ptr<ENTPodcastEpisode> episode);

    static std::shared_ptr<ZKIPodcastEpisodeMenuItem> podcastEpisodeMenuItemWithPodcastInfo(
        std::shared_ptr<ENTPodcastEpisode> episode) {
        return std::make_shared<ZKIPodcastEpisodeMenuItem>(std::move(episode));
    }

    int accessoryKind() const override { return kNoAccessory; }
};
