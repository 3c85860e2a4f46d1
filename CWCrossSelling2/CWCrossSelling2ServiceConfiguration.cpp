#include "CWCrossSelling2/CWCrossSelling2ServiceConfiguration.h"

#include "platform/DeploymentSettings.h"

CWCrossSelling2ServiceConfiguration CWCrossSelling2ServiceConfiguration::fromDeploymentSettings() {
    const auto settings = platform::DeploymentSettings::value("cross_selling");
    CWCrossSelling2ServiceConfiguration configuration;
    if (!settings.is_object()) return configuration;
    if (auto base = settings.find("base_address"); base != settings.end() && base->is_string()) {
        configuration.baseAddress = base->get<std::string>();
        while (!configuration.baseAddress.empty() && configuration.baseAddress.back() == '/')
            configuration.baseAddress.pop_back();
    }
    if (auto key = settings.find("app_key"); key != settings.end() && key->is_number_integer())
        configuration.appKey = key->get<long>();
    configuration.caFile =
        platform::DeploymentSettings::resourceFile(settings.value("ca_file", nlohmann::json()));
    return configuration;
}
