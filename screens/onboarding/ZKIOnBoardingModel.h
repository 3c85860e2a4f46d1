#pragma once
// What an onboarding item page shows: its image and title, the list it opens for a country and the
// analytics screen it names. The base shows nothing; ZKIRadiosOnBoardingModel and
// ZKIPodcastsOnBoardingModel fill it.
//
// Main thread only (the items it makes live there). Nothing here throws but std::bad_alloc.

#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "platform/ui/resources/Image.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIOnBoardingModel {
public:
    virtual ~ZKIOnBoardingModel() = default;

    virtual ui::Image imageTitle() const { return {}; }
    virtual std::string messageTitle() const { return ""; }
    // Whether the rows of the list act when touched.
    virtual bool userInteractionEnabled() const { return true; }
    // "menuItemForCountry:": a new item listing what the page offers for `country`.
    virtual std::shared_ptr<ZKIMenuItem> menuItemForCountry(
        const std::shared_ptr<ENTCountry>& country) const {
        return nullptr;
    }
    virtual std::optional<std::string> screenName() const { return std::nullopt; }
};
