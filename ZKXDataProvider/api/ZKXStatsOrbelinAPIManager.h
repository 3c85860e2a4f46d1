#pragma once
// The client of the service's statistics host ("web_service"."stats_host"), base path
// "/api/v2/kestar/", the transport's default time-outs. The statistics manager makes and keeps one.
// Requests: ZKXorbelinAPIManager.h.
//
// Thread-safe. The constructor throws std::bad_alloc only.

#include "ZKXDataProvider/api/ZKXorbelinAPIManager.h"

class ZKXStatsOrbelinAPIManager : public ZKXorbelinAPIManager {
public:
    ZKXStatsOrbelinAPIManager();
};
