/*
 * Passes a zero time-out, which keeps the transport's defaults.
 */
#include "ZKXDataProvider/api/ZKXStatsOrbelinAPIManager.h"

ZKXStatsOrbelinAPIManager::ZKXStatsOrbelinAPIManager()
    : ZKXorbelinAPIManager("stats_host", std::chrono::seconds(0)) {}
