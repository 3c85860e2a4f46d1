#pragma once
// The texts among the deployment's settings that the web-service clients read (hosts, tokens).
// Thread-safe; nothing throws apart from allocation failure.

#include <string>

namespace ZKXDeploymentText {

// The text under `key` of the settings object `section`; empty, with one console line that
// names `reader` and the key, when it is missing or not a text. The line never shows the
// value: it may be a secret.
std::string value(const char* reader, const char* section, const char* key);

}  // namespace ZKXDeploymentText
