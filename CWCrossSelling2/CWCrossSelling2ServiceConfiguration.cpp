/*
 * Fills a configuration from the deployment settings; a base address that is no text, or a key
 * that is no integer, leaves its field as constructed, empty or none.
 */
#include "CWCrossSelling2/CWCrossSelling2ServiceConfiguration.h"

#include <nlohmann/json.hpp>

#include "platform/config/DeploymentSettings.h"

namespace {

constexpr const char* kSettingsKey = "cross_selling";

}  // namespace

CWCrossSelling2ServiceConfiguration CWCrossSelling2ServiceConfiguration::fromDeploymentSettings() {
    using platform::DeploymentSettings;
    CWCrossSelling2ServiceConfiguration configuration;
    if (auto base = DeploymentSettings::value(kSettingsKey, "base_address"); base.is_string()) {
        configuration.baseAddress = base.get<std::string>();
        // The ping path brings its own leading "/", so all final slashes go; a value made only of
        // slashes ends up empty.
        while (!configuration.baseAddress.empty() && configuration.baseAddress.back() == '/')
            configuration.baseAddress.pop_back();
    }
    if (auto key = DeploymentSettings::value(kSettingsKey, "app_key"); key.is_number_integer())
        configuration.appKey = key.get<long>();
    configuration.caFile =
        DeploymentSettings::resourceFile(DeploymentSettings::value(kSettingsKey, "ca_file"));
    return configuration;
}
