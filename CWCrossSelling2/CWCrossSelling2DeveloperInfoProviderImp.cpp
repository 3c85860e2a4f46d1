#include "CWCrossSelling2/CWCrossSelling2DeveloperInfoProviderImp.h"

nlohmann::json CWCrossSelling2DeveloperInfoProviderImp::developerSettings() {
    return {{"k", sdkVersion()}, {"pri", IsProductionInstall()}};
}
