#pragma once
// What the library's manager needs of the device attributes last sent (CWCrossSelling2LocalStorageImp).
// Called on the library's queue only.

#include <nlohmann/json_fwd.hpp>

class CWCrossSelling2LocalStorage {
public:
    virtual ~CWCrossSelling2LocalStorage() = default;

    // The attributes stored by the last updateWithAttributes, in this run or an earlier one; an
    // empty object when none were stored.
    virtual nlohmann::json storedAttributes() = 0;
    virtual void updateWithAttributes(const nlohmann::json& attributes) = 0;
};
