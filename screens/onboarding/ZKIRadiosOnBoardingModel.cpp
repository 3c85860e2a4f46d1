/*
 * Supplies the stations variant of an onboarding try-out page: its artwork, its localized heading
 * and a new menu item for each country asked for.
 */
#include "screens/onboarding/ZKIRadiosOnBoardingModel.h"

#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/radios/ZKIPopularRadiosMenuItem.h"

ui::Image ZKIRadiosOnBoardingModel::imageTitle() const {
    return ui::ImageCatalog::named("loginRadio");
}

std::string ZKIRadiosOnBoardingModel::messageTitle() const {
    return ui::L("30 000 INTERNET RADIOS");
}

std::shared_ptr<ZKIMenuItem> ZKIRadiosOnBoardingModel::menuItemForCountry(
    const std::shared_ptr<ENTCountry>& country) const {
    auto item = std::make_shared<ZKIPopularRadiosMenuItem>(country);
    // Set before the item is handed out, so the caller never holds it with subtitles on.
    item->setSubtitleHidden(true);
    return item;
}
