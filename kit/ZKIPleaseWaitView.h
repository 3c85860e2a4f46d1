#pragma once
// "Please wait..." over the whole view (ZKIMessageView.h). No screen shows it yet.
//
// Made with create(). Main thread only.

#include <memory>

#include "kit/ZKIMessageView.h"

class ZKIPleaseWaitView : public ZKIMessageView {
public:
    static constexpr const char* kNibName = "ZKIPleaseWaitView";

    using ZKIMessageView::ZKIMessageView;
    static std::shared_ptr<ZKIPleaseWaitView> create(const ui::Rect& frame);
};
