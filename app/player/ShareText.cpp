/*
 * Chooses the sentence to share from the item's type, fills in the names of the song and station,
 * and gives up with an empty string when a name it needs is missing.
 */
#include "app/player/ShareText.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTAppMusic.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "platform/config/AppConfiguration.h"
#include "platform/ui/resources/Localization.h"
#include "playback/ZKUSoundManager.h"
#include "services/ZKUDefaults.h"

namespace {

std::string titleOf(const std::shared_ptr<ENTStreamableObject>& object) {
    // No object and an object without a title both give "", so callers test one condition.
    return object ? object->title().value_or("") : std::string();
}

// The station a text names: the last one played (looked up again), else `shown` when it is a station
// (the onboarding's try-out plays one without making it the last).
std::string stationTitle(const std::shared_ptr<ENTStreamableObject>& shown) {
    const auto id = ZKUDefaults::lastRadioPlayed();
    const auto last = id ? ZKXDataProvider::radioWithID(*id) : nullptr;
    // A last station that is no longer found, or has no title, falls through to the one shown.
    if (auto title = titleOf(last); !title.empty()) return title;
    return std::dynamic_pointer_cast<ENTRadio>(shown) ? titleOf(shown) : std::string();
}

}  // namespace

std::string ShareText::shareLink() {
    return platform::AppConfiguration::text("share.short_link");
}

std::string ShareText::shareMessage(const std::shared_ptr<ENTStreamableObject>& object) {
    const auto link = shareLink();
    if (!object || std::dynamic_pointer_cast<ENTRadio>(object)) {
        const auto station = stationTitle(object);
        return station.empty() ? "" : ui::L("I'm listening to %@ with Orbelin!", {station, link});
    }
    const auto song = titleOf(object);
    if (song.empty()) return "";
    if (std::dynamic_pointer_cast<ENTTop>(object)) {
        const auto current = ZKUSoundManager::sharedInstance()->currentPlayingObject();
        // The current item decides whether a station is named, but stationTitle still prefers the
        // last one played: with B current and A stored as last, the text says A.
        const auto station = std::dynamic_pointer_cast<ENTRadio>(current) ? stationTitle(current) : "";
        if (!station.empty())
            return ui::L("I\u2019m listening to this amazing music %@ on %@ with Orbelin!",
                         {song, station, link});
        return ui::L("I'm listening to %@ with Orbelin!", {song, link});
    }
    if (std::dynamic_pointer_cast<ENTAppMusic>(object))
        return ui::L("I\u2019m listening to this amazing music %@ with Orbelin!", {song, link});
    // Types without a sentence of their own end here, even with a title.
    return "";
}
