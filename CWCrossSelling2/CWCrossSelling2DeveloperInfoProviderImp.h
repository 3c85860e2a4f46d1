#pragma once
// The library's constants: its number (1050300, version "5.3.0") and the production flag.
// Stateless; any thread. Throws std::bad_alloc.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>

#include "CWCrossSelling2/CWCrossSelling2DeveloperInfoProvider.h"

class CWCrossSelling2DeveloperInfoProviderImp final : public CWCrossSelling2DeveloperInfoProvider {
public:
    static constexpr const char* kVersion = "5.3.0";

    // {"k": sdkVersion(), "pri": IsProductionInstall()}.
    nlohmann::json developerSettings() override;

    static std::int64_t sdkVersion() { return 1050300; }
    static bool IsProductionInstall() { return true; }
};
