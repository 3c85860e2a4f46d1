#pragma once
// One house ad: the application's own promotional image and the page it links to, as the ad
// settings' "banners" list them ("id", "description", "image_url", "link"), or around an image
// packaged with the application.
//
// Nothing throws but std::bad_alloc.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct HouseAdsObject {
    std::int64_t ID = 0;
    std::string name;
    std::string imageUrl;
    std::string linkUrl;
    std::string imageName;

    static HouseAdsObject createWithId(std::int64_t id, std::string name, std::string imageUrl,
                                       std::string linkUrl);
    // An entry of the stored list; none when it is not an object. Members of another type count as
    // missing.
    static std::optional<HouseAdsObject> fromSettings(const nlohmann::json& entry);

    friend bool operator==(const HouseAdsObject&, const HouseAdsObject&) = default;
};
