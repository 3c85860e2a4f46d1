/*
 * Turns a podcast into a menu row and, when its children are requested, asks the shared podcast
 * provider for the episodes and wraps each one in a row of its own. The callbacks handed to the
 * provider do not capture the item.
 */
#include "screens/menu/ZKIPodcastMenuItem.h"

#include <vector>

#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIPodcastEpisodeMenuItem.h"
#include "services/ZKUPodcastsDataProvider.h"

// Needs a non-null podcast. The base is initialised first and reads the title before the pointer
// is moved; the body must then use the member, as the parameter is empty.
ZKIPodcastMenuItem::ZKIPodcastMenuItem(std::shared_ptr<ENTPodcast> podcast)
    : ZKIMenuItem(podcast->title().value_or("")), podcast_(std::move(podcast)) {
    setMenuItemImageResourceURL(podcast_->imageURL());
    setMenuItemSubTitle(podcast_->subTitle());
}

std::shared_ptr<ZKIPodcastMenuItem> ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(
    const std::shared_ptr<ENTPodcast>& podcast) {
    // Callers have to handle the null answer.
    if (!podcast || !podcast->objectID()) return nullptr;
    return std::make_shared<ZKIPodcastMenuItem>(podcast);
}

void ZKIPodcastMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {
    ZKUPodcastsDataProvider::sharedInstance()->episodesForPodcast(
        podcast_,
        [completion =
             std::move(completion)](const std::vector<std::shared_ptr<ENTPodcastEpisode>>& episodes) {
            if (!completion) return;
            SubMenus rows;
            rows.reserve(episodes.size());
            for (const auto& episode : episodes)
                rows.emplace_back(ZKIPodcastEpisodeMenuItem::podcastEpisodeMenuItemWithPodcastInfo(episode));
            completion(rows);
        },
        [onError = std::move(onError)](const platform::Error& error) {
            if (onError) onError(error);
        });
}

std::optional<std::string> ZKIPodcastMenuItem::contentDescription() const {
    // Follows the item's name, so setPodcast() alone does not change it.
    return ui::L("Episodes for %@", {menuItemName()});
}
