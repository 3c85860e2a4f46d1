#pragma once
// What a list shows over its table when its children could not be loaded: the error's message and,
// under it, what a tap does; a tap anywhere on the view tells the delegate. The list fills in both
// texts.
//
// The nib "ZKINetworkErrorView" (registerScenes()). Test ids: "networkError" (the view),
// "networkError.networkErrorLabel", "networkError.tapLabel".
//
// Main thread only. Nothing here throws but std::bad_alloc and what the delegate throws.

#include <memory>

#include "platform/WeakDelegate.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "screens/lists/ZKINetworkErrorProtocol.h"

class ZKINetworkErrorView : public ui::View {
public:
    static constexpr const char* kNibName = "ZKINetworkErrorView";

    using ui::View::View;

    static void registerScenes();
    // "customView": a new view from the nib, or none when the nib's last view is not one.
    static std::shared_ptr<ZKINetworkErrorView> customView();

    std::shared_ptr<ui::Label> networkErrorLabel() const { return networkErrorLabel_.lock(); }
    std::shared_ptr<ui::Label> tapLabel() const { return tapLabel_.lock(); }
    std::shared_ptr<ZKINetworkErrorProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ZKINetworkErrorProtocol>& delegate) { delegate_ = delegate; }

    // "viewTapped:": the view's tap action.
    void viewTapped(ui::TapGestureRecognizer& sender);

private:
    std::weak_ptr<ui::Label> networkErrorLabel_;
    std::weak_ptr<ui::Label> tapLabel_;
    platform::WeakDelegate<ZKINetworkErrorProtocol> delegate_;
};
