#include "CWCrossSelling2/CWCrossSelling2.h"

#include "CWCrossSelling2/CWCrossSelling2DeveloperInfoProviderImp.h"
#include "CWCrossSelling2/CWCrossSelling2Log.h"
#include "CWCrossSelling2/CWCrossSelling2UserInfoImp.h"

void CWCrossSelling2::setLogEnabled(bool enabled) noexcept {
    CWCrossSelling2Log::setEnabled(enabled);
}

bool CWCrossSelling2::isLogEnabled() noexcept {
    return CWCrossSelling2Log::isEnabled();
}

void CWCrossSelling2::logHelloMessage() {
    CWCS_LOG("[CWCS] Version %s ...", CWCrossSelling2DeveloperInfoProviderImp::kVersion);
}

std::optional<std::string> CWCrossSelling2::sharedDeviceIdentifier() {
    return CWCrossSelling2UserInfoImp::UDID();
}
