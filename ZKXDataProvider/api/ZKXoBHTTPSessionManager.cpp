/*
 * Reads host, token and path from the settings once, at construction.
 */
#include "ZKXDataProvider/api/ZKXoBHTTPSessionManager.h"

ZKXoBHTTPSessionManager::ZKXoBHTTPSessionManager(const ZKXDataProviderSettings& settings)
    : ZKXorbelinAPIManager(settings.hostUrl(), settings.authenticationToken()),
      baseURLPath_(settings.baseURLPath()) {}
