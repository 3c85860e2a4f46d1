#pragma once
// The scramble key of the entity tests.

#include <nlohmann/json.hpp>
#include <string>

namespace zkxtest {

// A scramble key for tests only: 1024 characters and five multipliers.
inline nlohmann::json testObfuscationSettings() {
    std::string key;
    for (int i = 0; i < 1024; ++i) key.push_back(static_cast<char>(33 + (i * 37 + i / 7) % 94));
    return {{"key", key}, {"multipliers", {40503, 2654, 977, 31337, 1103}}};
}

}  // namespace zkxtest
