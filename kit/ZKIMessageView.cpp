/*
 * Registers the nibs of the message views and fills a view from one of them. All the nibs share
 * one builder and differ in name, test id prefix and label class. Registration must come before
 * load(), which runs the builder with the view as owner; the builder sets the weak label outlet
 * that load() then writes the message into.
 */
#include "kit/ZKIMessageView.h"

#include "kit/OrbelinColors.h"
#include "kit/ZKIEmptyTableView.h"
#include "kit/ZKIErrorView.h"
#include "kit/ZKIPleaseWaitView.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/views/AutoLayout.h"

namespace {

constexpr double kMessageMargin = 20;

}  // namespace

void ZKIMessageView::registerScenes() {
    // The content of a message nib: the message in a label that `makeLabel` makes, as high as the
    // content less the margins, so that a message of many lines shows whole around the middle.
    const auto registerMessageNib = [](const char* nibName, const std::string& name, auto makeLabel) {
        // The name and label maker are captured by copy because the builder runs after
        // registerScenes() has returned.
        ui::Nib::registerNib(nibName, [name, makeLabel](ui::Responder* owner) {
            auto& messageView = dynamic_cast<ZKIMessageView&>(*owner);
            auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 200});
            content->setTestId(name + ".view");
            std::shared_ptr<ui::Label> message = makeLabel();
            message->setTestId(name + ".messageLabel");
            message->setFont({"System", 17});
            message->setTextColor(OrbelinColors::mainGrayColor());
            message->setAlignment(ui::TextAlignment::Center);
            // Zero lifts the limit on lines.
            message->setNumberOfLines(0);
            content->addSubview(message);
            // Pinned after being added, as the edges refer to the superview: in the 320 by 200
            // content the label gets 280 by 160.
            message->pinEdges({kMessageMargin, kMessageMargin, kMessageMargin, kMessageMargin});
            messageView.messageLabel_ = message;
            return std::vector<std::shared_ptr<ui::View>>{content};
        });
    };
    const auto regular = [] { return std::make_shared<ZKIQuickSandRegularLabel>(); };
    registerMessageNib(ZKIPleaseWaitView::kNibName, "pleaseWait", regular);
    registerMessageNib(ZKIErrorView::kNibName, "errorView", regular);
    registerMessageNib(ZKIEmptyTableView::kNibName, "emptyTable",
                       [] { return std::make_shared<ZKIQuickSandBoldLabel>(); });
}

void ZKIMessageView::load(const char* nibName, const std::string& message, Placement placement) {
    // The outlet is filled during this call, so the message can only be set afterwards.
    view_ = ui::Nib::loadLast<ui::View>(nibName, this);
    view_->setFrame(bounds());
    view_->setBackgroundColor(ui::Color::clear());
    if (auto label = messageLabel()) label->setText(message);
    if (placement == Placement::Expanding) {
        AutoLayout::addExpandingSubview(*this, view_);
    } else {
        // Added without constraints, the content keeps the frame set above when this view is
        // resized later.
        addSubview(view_);
    }
}
