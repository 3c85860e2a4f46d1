#pragma once
// The message of an empty list, in bold (ZKIMessageView.h); the list places view() as its table's
// background.
//
// Made with create(). Main thread only.

#include <memory>
#include <string>

#include "kit/ZKIMessageView.h"

class ZKIEmptyTableView : public ZKIMessageView {
public:
    static constexpr const char* kNibName = "ZKIEmptyTableView";

    using ZKIMessageView::ZKIMessageView;
    static std::shared_ptr<ZKIEmptyTableView> create(const ui::Rect& frame, const std::string& message);

private:
    void setupViewWithMessage(const std::string& message);
};
