#pragma once
// What the library needs of the attribute matrix (CWCrossSelling2AttributesMatrixImp): which
// attributes a ping of each kind carries. Called on the library's queue only.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

class CWCrossSelling2AttributesMatrix {
public:
    virtual ~CWCrossSelling2AttributesMatrix() = default;

    // The matrix's id, sent as "mx" after the matrix changed.
    virtual std::int64_t identifier() const = 0;
    // The keys a ping of kind `pingType` ("pi" ... "pg") carries, "mx" included when `baseAttributes`
    // holds it; empty for a kind the matrix does not know.
    virtual std::vector<std::string> attributeKeysForPingType(const std::string& pingType,
                                                              const nlohmann::json& baseAttributes) = 0;
    // Applies the matrix under `mxKey` of `dictionary` and stores it; false when it holds none.
    virtual bool updateWithDictionary(const nlohmann::json& dictionary, const std::string& mxKey) = 0;
    // Reads the stored matrix, or the built-in one; false when neither could be applied.
    virtual bool loadMatrix() = 0;
};
