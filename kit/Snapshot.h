#pragma once
// The snapshot addition on the view class: a picture of a view, for a screen to show in its place
// (the list screen's back button is made from the row that was tapped).
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <memory>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"

class Snapshot {
public:
    Snapshot() = delete;

    // A new image view of the view's size holding a frozen copy of it and its subviews as they are
    // now. A hidden view is shown for the picture and hidden again afterwards.
    static std::shared_ptr<ui::ImageView> mySnapshotView(ui::View& view);
};
