/*
 * Packs the library's number and production flag into a new JSON object.
 */
#include "CWCrossSelling2/CWCrossSelling2DeveloperInfoProviderImp.h"

#include <nlohmann/json.hpp>

nlohmann::json CWCrossSelling2DeveloperInfoProviderImp::developerSettings() {
    return {{"k", sdkVersion()}, {"pri", IsProductionInstall()}};
}
