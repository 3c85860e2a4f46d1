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

std::string lastStationTitle() {
    const auto id = ZKUDefaults::lastRadioPlayed();
    const auto radio = id ? ZKXDataProvider::radioWithID(*id) : nullptr;
    return radio && radio->title() ? *radio->title() : std::string();
}

}  // namespace

std::string ShareText::shareLink() {
    return platform::AppConfiguration::text("share.short_link");
}

std::string ShareText::shareMessage(const std::shared_ptr<ENTStreamableObject>& object) {
    const auto link = shareLink();
    if (!object || std::dynamic_pointer_cast<ENTRadio>(object))
        return ui::L("I'm listening to %@ with Orbelin!", {lastStationTitle(), link});
    const auto song = object->title().value_or("");
    if (std::dynamic_pointer_cast<ENTTop>(object)) {
        if (std::dynamic_pointer_cast<ENTRadio>(ZKUSoundManager::sharedInstance()->currentPlayingObject()))
            return ui::L("I\u2019m listening to this amazing music %@ on %@ with Orbelin!",
                         {song, lastStationTitle(), link});
        return ui::L("I'm listening to %@ with Orbelin!", {song, link});
    }
    if (std::dynamic_pointer_cast<ENTAppMusic>(object))
        return ui::L("I\u2019m listening to this amazing music %@ with Orbelin!", {song, link});
    return "";
}
