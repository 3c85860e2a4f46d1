/*
 * Answers a radio's city and frequency as the subtitle, and in every other case an empty string,
 * never nullopt.
 */
#include "screens/ZKIRadioItem.h"

std::optional<std::string> ZKIRadioItem::menuItemSubTitle() const {
    if (subtitleHidden()) return std::string();
    if (const auto radio = std::dynamic_pointer_cast<ENTRadio>(streamableObject()))
        return radio->cityAndFrequency().value_or("");
    return std::string();
}
