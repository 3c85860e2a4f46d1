/*
 * Passes on a setting only when it is a JSON string; a missing, null or numeric one is logged by
 * its name, and the caller gets an empty text.
 */
#include "ZKXDataProvider/api/ZKXDeploymentText.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/config/DeploymentSettings.h"

namespace ZKXDeploymentText {

std::string value(const char* reader, const char* section, const char* key) {
    nlohmann::json setting = platform::DeploymentSettings::value(section, key);
    if (setting.is_string()) return setting.get<std::string>();
    platform::log("%s: the deployment setting %s.%s is missing or not a text", reader, section, key);
    return {};
}

}  // namespace ZKXDeploymentText
