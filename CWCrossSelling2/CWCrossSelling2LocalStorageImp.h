#pragma once
// The device attributes as they were when the last ping was sent, kept in "userAttributes.plist":
// the manager compares them with the current ones at each start to decide whether an update ping is
// due. The file is read once, when first asked for; a missing or unreadable file reads as an empty
// object. Each update replaces the file as a whole, atomically; a failed write keeps the previous file
// and the new attributes in memory.
//
// Library queue only. Throws std::bad_alloc.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "CWCrossSelling2/CWCrossSelling2LocalStorage.h"

class CWCrossSelling2LocalStorageImp final : public CWCrossSelling2LocalStorage {
public:
    nlohmann::json storedAttributes() override;
    void updateWithAttributes(const nlohmann::json& attributes) override;

    static std::filesystem::path localAttributesPath();

private:
    void saveAttributes();

    std::optional<nlohmann::json> storedAttributesCached_;
};
