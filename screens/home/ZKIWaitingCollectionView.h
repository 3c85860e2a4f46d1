#pragma once
// The spinner a home tab shows while its content loads: a grey activity indicator, turning, in the
// middle of the view. It is the nib named after the class (registerScenes()).
//
// Test ids: "waitingView", "waitingView.activityIndicator". Main thread only.

#include <memory>

#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/views/View.h"

class ZKIWaitingCollectionView : public ui::View {
public:
    static constexpr const char* kNibName = "ZKIWaitingCollectionView";

    using ui::View::View;

    static void registerScenes();
    // The nib's last top-level object when it is a waiting view; none otherwise.
    static std::shared_ptr<ZKIWaitingCollectionView> customView();

    std::shared_ptr<ui::ActivityIndicator> activityIndicator() const { return activityIndicator_.lock(); }

private:
    std::weak_ptr<ui::ActivityIndicator> activityIndicator_;
};
