/*
 * Chooses the host setting, time-out and path; the base class does the rest.
 */
#include "ZKXDataProvider/api/ZKXSearchOrbelinAPIManager.h"

ZKXSearchOrbelinAPIManager::ZKXSearchOrbelinAPIManager()
    : ZKXorbelinAPIManager("search_host", kRequestTimeout) {}

std::string ZKXSearchOrbelinAPIManager::baseURLPath() const {
    return "/api/v2/";
}
