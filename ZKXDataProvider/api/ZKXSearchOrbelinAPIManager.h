#pragma once
// The client of the service's search host ("web_service"."search_host"), base path "/api/v2/",
// 10 seconds to connect and 10 seconds for each next byte of an answer. Each search manager makes
// and keeps one. Requests: ZKXorbelinAPIManager.h.
//
// `dataTask` is a free slot for a running task; this client neither sets nor reads it.
//
// Thread-safe, apart from `dataTask`, which belongs to the owner's thread. The constructor throws
// std::bad_alloc only.

#include <memory>

#include "ZKXDataProvider/api/ZKXorbelinAPIManager.h"

class ZKXSearchOrbelinAPIManager : public ZKXorbelinAPIManager {
public:
    static constexpr std::chrono::seconds kRequestTimeout{10};

    ZKXSearchOrbelinAPIManager();

    std::string baseURLPath() const override;

    std::shared_ptr<ZKXDataTask> dataTask;
};
