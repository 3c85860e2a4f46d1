#pragma once
// An error message over the whole view, as a home tab shows a failed load (ZKIMessageView.h).
//
// Made with create(). Main thread only.

#include <memory>
#include <string>

#include "kit/ZKIMessageView.h"

class ZKIErrorView : public ZKIMessageView {
public:
    static constexpr const char* kNibName = "ZKIErrorView";

    using ZKIMessageView::ZKIMessageView;
    static std::shared_ptr<ZKIErrorView> create(const ui::Rect& frame, const std::string& message);
};
