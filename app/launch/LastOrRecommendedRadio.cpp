/*
 * Resolves the remembered radio id through the catalogue; an id that finds nothing falls through
 * to the recommendations like a missing one, and callers must expect null.
 */
#include "app/launch/LastOrRecommendedRadio.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"

std::shared_ptr<ENTStreamableObject> lastOrRecommendedRadio() {
    if (const auto lastRadio = ZKUDefaults::lastRadioPlayed())
        if (auto radio = ZKXDataProvider::radioWithID(*lastRadio)) return radio;
    const auto recommended = ZKUFavoritesManager::sharedManager()->defaultRecommendedRadios();
    return recommended.empty() ? nullptr : recommended.front();
}
