#pragma once
// Applies the service's favourites list: stations and podcasts replace the local ones, songs the
// local songs (an empty part keeps what is there), and the achievement keys go to the delegate.
//
// Threads: main thread only. The shared instance lives for the process; tests replace it with
// ScopedSharedInstanceForTesting. Throws std::bad_alloc.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/Protocol.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"

// The main content controller; "synchronizeTasks:" is called after every applied list, also with an
// empty one, when the receiver says it implements it.
class ZKUSynchronizeManagerDelegate : public platform::Protocol {
public:
    virtual void synchronizeTasks(const std::vector<std::string>& achievements) {}
};

class ZKUSynchronizeManager {
public:
    static std::shared_ptr<ZKUSynchronizeManager> sharedInstance();

    void setDelegate(std::weak_ptr<ZKUSynchronizeManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<ZKUSynchronizeManagerDelegate> delegate() const { return delegate_.lock(); }

    // The items that are objects, oldest "timestamp" first, each classified by its first key of
    // "radio", "podcast", "music", "achievement"; anything that is not a list counts as empty.
    static void synchroniseFavorites(const nlohmann::json& favorites);

    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKUSynchronizeManager>::ScopedReplacement;

private:
    platform::WeakDelegate<ZKUSynchronizeManagerDelegate> delegate_;
};
