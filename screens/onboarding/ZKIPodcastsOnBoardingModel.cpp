/*
 * Supplies the podcasts variant of an onboarding try-out page: its artwork, its localized heading
 * and, for the country passed in, a newly built menu item shared with the caller.
 */
#include "screens/onboarding/ZKIPodcastsOnBoardingModel.h"

#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/podcasts/ZKIPodcastsLeftMenuItem.h"

ui::Image ZKIPodcastsOnBoardingModel::imageTitle() const {
    return ui::ImageCatalog::named("loginPodcast");
}

std::string ZKIPodcastsOnBoardingModel::messageTitle() const {
    return ui::L("1 MILLION PODCASTS");
}

std::shared_ptr<ZKIMenuItem> ZKIPodcastsOnBoardingModel::menuItemForCountry(
    const std::shared_ptr<ENTCountry>& country) const {
    return std::make_shared<ZKIPodcastsLeftMenuItem>(country);
}
