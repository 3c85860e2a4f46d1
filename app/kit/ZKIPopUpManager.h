#pragma once
// The one object that words the application's short confirmations and hands them to its delegate
// (the main content controller), which shows them in the message banner for kMessageDuration
// seconds; and that asks the delegate to show the network state again.
//
// Main thread only. The shared instance lives for the process; tests replace it with
// ScopedSharedManagerForTesting. Nothing here throws but std::bad_alloc and what the delegate throws.

#include <memory>
#include <string>

#include "app/kit/ZKUPopUpDelegate.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"

class ZKIPopUpManager {
public:
    static constexpr int kMessageDuration = 3;

    static std::shared_ptr<ZKIPopUpManager> sharedManager();
    using ScopedSharedManagerForTesting = platform::SharedInstance<ZKIPopUpManager>::ScopedReplacement;

    void setDelegate(std::weak_ptr<ZKUPopUpDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ZKUPopUpDelegate> delegate() const { return delegate_.lock(); }

    // The delegate shows the network state anew (the application's return to the foreground).
    void showNetworkConnection();
    // The localised "You have registered successfully. You are now logged".
    void showMessageRegisteUser();

private:
    void showMessage(const std::string& text);

    platform::WeakDelegate<ZKUPopUpDelegate> delegate_;
};
