#pragma once
// Keeps what a test runs (in this process or in a program it starts) off the internet: libcurl sends
// every address but loopback's to a proxy that refuses at once. The screens load what the catalogue
// names (station images on hosts of their own), and no test should wait on a name server or reach out.

#include "tests/support/ScopedEnv.h"

namespace zkxtest {

class OfflineNetwork {
private:
    ScopedEnv allProxy_{"all_proxy", "http://127.0.0.1:9"};
    ScopedEnv allProxyUpper_{"ALL_PROXY", nullptr};
    ScopedEnv httpsProxy_{"https_proxy", nullptr};
    ScopedEnv httpsProxyUpper_{"HTTPS_PROXY", nullptr};
    ScopedEnv httpProxy_{"http_proxy", nullptr};
    ScopedEnv noProxy_{"no_proxy", "127.0.0.1,localhost,::1"};
    ScopedEnv noProxyUpper_{"NO_PROXY", nullptr};
};

}  // namespace zkxtest
