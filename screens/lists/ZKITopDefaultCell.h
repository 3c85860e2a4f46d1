#pragma once
// The promotion row that ends the chart lists: one message inviting to the maker's chart app, on as
// many lines as it needs, over a clear background. The list handles its selection.
//
// The nib "ZKITopDefaultCell" (registerScenes()). Test id of the message: "topDefaultCell.messageLabel".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Label.h"

class ZKITopDefaultCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ZKITopDefaultCell";
    static constexpr const char* kMessage = "Like to discover top selling music? Get our app for that";

    using ui::TableViewCell::TableViewCell;

    static void registerScenes();

    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }

    void awakeFromNib() override;

private:
    std::weak_ptr<ui::Label> messageLabel_;
};
