#pragma once
// What the library's manager needs of the device attributes (CWCrossSelling2UserInfoImp).
// Called on the library's queue only.

#include <nlohmann/json_fwd.hpp>

class CWCrossSelling2UserInfo {
public:
    virtual ~CWCrossSelling2UserInfo() = default;

    // The device attributes as a JSON object of texts, numbers and booleans, computed afresh.
    virtual nlohmann::json userSettings() = 0;
};
