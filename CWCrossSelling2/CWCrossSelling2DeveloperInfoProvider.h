#pragma once
// What the library's manager needs of the library's constants (CWCrossSelling2DeveloperInfoProviderImp).
// Any thread.

#include <nlohmann/json_fwd.hpp>

class CWCrossSelling2DeveloperInfoProvider {
public:
    virtual ~CWCrossSelling2DeveloperInfoProvider() = default;

    // {"k": library number, "pri": production flag}.
    virtual nlohmann::json developerSettings() = 0;
};
