#pragma once
// Supplies the application code name that most web-service requests send as "app_codename". It does
// not know the name itself: it asks its delegate, held weakly, and answers the empty text when there
// is none. A client of the web service in name only: it has no HTTP session.
//
// sharedInstance() is made on first use under a once-only guard and kept for the life of the
// process. Thread-safe: any thread may set the delegate and ask for the name. Throws nothing but
// what the delegate's getAppCodeName throws (and std::bad_alloc).

#include <memory>
#include <mutex>
#include <string>

#include "ZKXDataProvider/ZKXConstraintDelegate.h"
#include "ZKXDataProvider/ZKXorbelinAPIManager.h"

class ZKXConstraintManager : public ZKXorbelinAPIManager {
public:
    static ZKXConstraintManager& sharedInstance();

    void setDelegate(std::weak_ptr<ZKXConstraintDelegate> delegate);
    std::shared_ptr<ZKXConstraintDelegate> delegate() const;

    // The delegate's answer; without a delegate, executeError() and the empty text.
    std::string appCodeName() const;
    // Does nothing.
    void executeError() const {}

private:
    mutable std::mutex mutex_;
    std::weak_ptr<ZKXConstraintDelegate> delegate_;
};
