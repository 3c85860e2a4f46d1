#pragma once
// Where the cross-selling service is and who the application is there. The deployment settings
// (platform/config/DeploymentSettings.h) hold them under "cross_selling":
//
//   {"base_address": "https://host[:port]", "app_key": 12, "ca_file": "authorities.pem"}
//
// "ca_file" (optional, relative to the resource folder) names the authorities to trust instead of
// the system's. Tools may set the values from their own flags instead. A plain value; any thread.

#include <optional>
#include <string>

struct CWCrossSelling2ServiceConfiguration {
    // Scheme, host and port, without a final "/": pings go to baseAddress + "/API/Ping".
    std::string baseAddress;
    // The application's key at the service; none when the deployment names none.
    std::optional<long> appKey;
    // A PEM file of authorities; empty for the system's.
    std::string caFile;

    static CWCrossSelling2ServiceConfiguration fromDeploymentSettings();
};
