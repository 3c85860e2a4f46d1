#pragma once
// One request started by a web-service client (ZKXHTTPSession): the handle its caller may keep to
// cancel it. After cancel() returns, neither block of the request is called, on any thread; a
// transfer still running is aborted within about a second and its outcome dropped, as the
// platform's cancelled code (-999) ends a request without a report. Cancelling a request whose
// block has already run, or cancelling twice, does nothing.
//
// Thread-safe: any thread may cancel and query. cancel() called while a block of the request runs
// on another thread waits for that block to return (never call it from a thread that block waits
// for); called from inside the block itself it returns at once. Nothing here throws.

#include "platform/runloop/Cancelable.h"

class ZKXDataTask {
public:
    ZKXDataTask() = default;
    ZKXDataTask(const ZKXDataTask&) = delete;
    ZKXDataTask& operator=(const ZKXDataTask&) = delete;

    void cancel() noexcept { delivery_.cancel(); }
    bool isCancelled() const noexcept { return delivery_.isCancelled(); }

private:
    friend class ZKXHTTPSession;

    platform::Cancelable delivery_;
};
