#pragma once
// The data layer's own HTTP session: a web-service client on the data provider settings' host, with
// their token as the "Authorization" header and their base path (ZKXDataProviderSettingsItem.h);
// "Accept-Encoding" gzip, requests and blocks as every client's (ZKXorbelinAPIManager.h).
//
// Thread-safe; the settings are read when the client is made. The constructor throws
// std::bad_alloc only.

#include "ZKXDataProvider/api/ZKXDataProviderSettingsItem.h"
#include "ZKXDataProvider/api/ZKXorbelinAPIManager.h"

class ZKXoBHTTPSessionManager : public ZKXorbelinAPIManager {
public:
    explicit ZKXoBHTTPSessionManager(
        const ZKXDataProviderSettings& settings = ZKXDataProviderSettings::sharedInstance());

    std::string baseURLPath() const override { return baseURLPath_; }

private:
    std::string baseURLPath_;
};
