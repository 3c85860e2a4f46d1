/*
 * Builds house-ad values from given arguments or from one settings entry; any JSON object is
 * accepted, with defaults for the members it lacks.
 */
#include "ads/HouseAdsObject.h"

HouseAdsObject HouseAdsObject::createWithId(std::int64_t id, std::string name, std::string imageUrl,
                                            std::string linkUrl) {
    return {.ID = id,
            .name = std::move(name),
            .imageUrl = std::move(imageUrl),
            .linkUrl = std::move(linkUrl),
            .imageName = {}};
}

std::optional<HouseAdsObject> HouseAdsObject::fromSettings(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto text = [&entry](const char* key) {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    const auto id = entry.find("id");
    // Only a JSON integer counts: 7 gives 7, while "7" and 7.5 both give 0, the same as no id.
    const std::int64_t number = id != entry.end() && id->is_number_integer() ? id->get<std::int64_t>() : 0;
    return createWithId(number, text("description"), text("image_url"), text("link"));
}
