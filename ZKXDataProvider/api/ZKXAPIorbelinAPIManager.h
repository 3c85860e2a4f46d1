#pragma once
// The client of the service's main API host ("web_service"."api_host"), base path
// "/api/v2/kestar/", the transport's default time-outs. Requests: ZKXorbelinAPIManager.h.
//
// sharedInstance() is made on first use by any thread, under a once-only guard, and kept for the
// life of the process; the podcast client and the device services make and keep clients of their
// own with the public constructor. Tests replace the shared one with ScopedSharedInstanceForTesting
// (for instance after pointing the deployment settings at a loopback server).
//
// Thread-safe. The constructor throws std::bad_alloc only.

#include <memory>

#include "ZKXDataProvider/api/ZKXorbelinAPIManager.h"
#include "platform/SharedInstance.h"

class ZKXAPIorbelinAPIManager : public ZKXorbelinAPIManager {
public:
    ZKXAPIorbelinAPIManager();

    static std::shared_ptr<ZKXAPIorbelinAPIManager> sharedInstance();

    // Makes `replacement` (by default a client made now, from the deployment settings in force)
    // the shared instance for the guard's life, then brings back the one before. Create and
    // destroy on the test's thread; guards nest.
    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<ZKXAPIorbelinAPIManager>::ScopedReplacement;
};
