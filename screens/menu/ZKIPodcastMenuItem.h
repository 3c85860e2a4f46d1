#pragma once
// The row of a podcast, and the list of its episodes: its children are the podcast's episodes as
// the service answers them (ZKUPodcastsDataProvider), and a failure goes to the error callback as it
// came (1999 when the podcast has no episodes). The row's toggle makes the podcast a favourite.
//
// Main thread only: the podcast client answers on the main queue. Nothing here throws but
// std::bad_alloc and what the client throws when a request cannot be started.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIPodcastMenuItem : public ZKIMenuItem {
public:
    explicit ZKIPodcastMenuItem(std::shared_ptr<ENTPodcast> podcast);

    // Named by the podcast's title, with its artwork's address and its artist as subtitle; none for a
    // podcast without an identifier (or none at all).
    static std::shared_ptr<ZKIPodcastMenuItem> podcastMenuItemWithPodcastInfo(
        const std::shared_ptr<ENTPodcast>& podcast);

    const std::shared_ptr<ENTPodcast>& podcast() const { return podcast_; }
    void setPodcast(std::shared_ptr<ENTPodcast> podcast) { podcast_ = std::move(podcast); }
    // Never set.
    std::int64_t podcastID() const { return 0; }

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    int accessoryKind() const override { return kFavoriteToggle; }
    // "Episodes for %@" with the item's name.
    std::optional<std::string> contentDescription() const override;

private:
    std::shared_ptr<ENTPodcast> podcast_;
};
