#pragma once
// Supplies the application code name that the service requests send as
// "app_codename". It does not know the name itself: it asks its delegate, the
// application delegate, which the application sets before launch completes.
// A client of the web service in name only: it has no HTTP session.
//
// Threads: every member may be called from any thread; the delegate is held
// weakly behind a mutex and asked outside it. Nothing throws apart from
// std::bad_alloc.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ZKXDataProvider/ZKXConstraintDelegate.h"
#include "ZKXDataProvider/api/ZKXorbelinAPIManager.h"
#include "platform/SharedInstance.h"

class ZKXConstraintManager : public ZKXorbelinAPIManager {
public:
    // The shared holder, created on first use and kept for the process.
    static ZKXConstraintManager& sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKXConstraintManager>::ScopedReplacement;

    ZKXConstraintManager() = default;
    ZKXConstraintManager(const ZKXConstraintManager&) = delete;
    ZKXConstraintManager& operator=(const ZKXConstraintManager&) = delete;

    void setDelegate(std::weak_ptr<ZKXConstraintDelegate> delegate);
    std::shared_ptr<ZKXConstraintDelegate> delegate() const;

    // The delegate's answer; without a delegate, executeError() and the
    // empty text.
    std::string appCodeName() const;
    // The delegate's answer (which may be empty); none without a delegate.
    std::optional<std::string> appCodeNameIfAny() const;
    // Does nothing.
    void executeError() const {}

private:
    mutable std::mutex mutex_;
    std::weak_ptr<ZKXConstraintDelegate> delegate_;  // guarded by mutex_
};
