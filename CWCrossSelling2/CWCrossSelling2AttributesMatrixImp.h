#pragma once
// The attribute matrix: for each ping kind ("pi" ... "pg"), which attribute keys it carries (value
// 1) and which it does not (0, or not listed). It is built into the library (id 5) and kept in
// "matrix.plist" as {"mx": {"id": number, "data": [{kind: {key: 1 or 0}}]}}.
//
// Loading reads the file; a file that is missing, unreadable or holds no "mx" gives way to the
// built-in matrix in memory. A stored matrix older than the built-in one (id below 5, or none) is
// replaced by it, and the file is rewritten. Creating the object loads the matrix.
//
// Library queue only. Throws std::bad_alloc.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2AttributesMatrix.h"

class CWCrossSelling2AttributesMatrixImp final : public CWCrossSelling2AttributesMatrix {
public:
    static constexpr const char* kMatrixKey = "mx";
    static constexpr std::int64_t kBuiltInIdentifier = 5;

    CWCrossSelling2AttributesMatrixImp();

    std::int64_t identifier() const override { return identifier_; }
    // The kind's entry as the matrix holds it: key -> 1 or 0.
    const nlohmann::json& attributes() const noexcept { return attributes_; }

    std::vector<std::string> attributeKeysForPingType(const std::string& pingType,
                                                      const nlohmann::json& baseAttributes) override;
    bool updateWithDictionary(const nlohmann::json& dictionary, const std::string& mxKey) override;
    bool loadMatrix() override;

    // The library's folder, and the matrix file in it.
    static std::filesystem::path localStoragePath();
    static std::filesystem::path localMatrixPath();

    // The matrix compiled into the library.
    static nlohmann::json builtInMatrix();

private:
    // Takes the matrix under `mxKey`, or the built-in one when it is older; false when there is none.
    bool apply(const nlohmann::json& dictionary, const std::string& mxKey);
    void saveMatrix() const;

    std::int64_t identifier_ = 0;
    nlohmann::json attributes_ = nlohmann::json::object();
};
