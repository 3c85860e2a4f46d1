#pragma once
// What the player tests share: a station to show, and where the phone's player panel stands.

#include <cstdint>
#include <memory>
#include <string>

#include "ZKXDataProvider/entities/ENTRadio.h"

namespace apptest {

// The station `title` of Paris, with the identifier `id`.
inline std::shared_ptr<ENTRadio> station(std::int64_t id, const char* title) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(id);
    radio->setTitle(std::string(title));
    radio->setCityAndFrequency_aux(std::string("Paris 101.1"));
    return radio;
}

// The player panel's height on a 320 x 568 phone: closed, the mini player's; open, all of the main
// screen, which is 548 points high below the status bar, with a 50-point banner, and the mini player.
inline constexpr double kClosed = 46;
inline constexpr double kOpen = 548 - 50 + 46;

}  // namespace apptest
