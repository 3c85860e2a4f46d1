/*
 * Supplies what the account views share: loading a nib into the view, laying out a name beside a
 * picture, and styling that picture after a short delay. A subclass's make() calls loadNib(), its
 * nib builder calls the static layout helpers, and its setupView() calls scheduleDefineStyle(),
 * which ends in defineStyle() on whatever picture() returns.
 */
#include "screens/account/ZKITypeLoginView.h"

#include <chrono>

#include "kit/LabelStyle.h"
#include "kit/QuicksandTypeface.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/SharedFrom.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/views/AutoLayout.h"

namespace {

using ui::Edge;

// The name starts 10 points after the picture: 44 + 10 = 54.
constexpr double kNameLeading = ZKITypeLoginView::kPictureSize + 10;

}  // namespace

ZKITypeLoginView::~ZKITypeLoginView() {
    style_.cancel();
}

void ZKITypeLoginView::loadNib(const std::string& name, Attach attach) {
    setBackgroundColor(ui::Color::clear());
    // The builder gets this view as owner and fills the subclass's references, so those are unset
    // until this call returns.
    view_ = ui::Nib::loadLast<ui::View>(name, this);
    view_->setFrame({{0, 0}, bounds().size});
    view_->setBackgroundColor(ui::Color::clear());
    if (attach == Attach::Expanding) {
        AutoLayout::addExpandingSubview(*this, view_);
    } else {
        view_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        addSubview(view_);
    }
}

void ZKITypeLoginView::scheduleDefineStyle() {
    // Cancels a style still pending, so repeated setups leave one scheduled. The fresh Cancelable
    // is needed to wrap the new call.
    style_.cancel();
    style_ = platform::Cancelable();
    const auto weak = platform::weakFrom(this);
    // The delay is converted from seconds: 0.2 * 1000 gives 200 ms.
    platform::Queue::main().after(std::chrono::milliseconds(static_cast<int>(kStyleDelay * 1000)),
                                  style_.wrap([weak] {
                                      if (auto self = weak.lock()) self->defineStyle();
                                  }));
}

void ZKITypeLoginView::defineStyle() {
    const auto image = picture();
    if (!image) return;
    image->setHidden(false);
    // Reads the frame as it is now, which is why a later resize needs another call; at 44 points
    // high the radius is 22, a full circle.
    image->layer().setCornerRadius(image->frame().size.height / 2);
    image->setClipsToBounds(true);
    image->layer().setBorderWidth(kPictureBorderWidth);
    image->layer().setBorderColor(ui::Color::white());
}

std::shared_ptr<ui::Label> ZKITypeLoginView::addNameLabel(ui::View& content, const std::string& name) {
    auto label = LabelStyle{kQuicksandBold, 15, ui::Color::white(), ui::TextAlignment::Natural, 2}
                     .make<ZKIQuickSandRegularLabel>(name + ".nameLabel", "");
    content.addSubview(label);
    label->pin(Edge::Leading, kNameLeading);
    label->pin(Edge::Trailing, 0);
    label->pin(Edge::CenterY);
    label->pin(Edge::Height, 44);
    return label;
}

void ZKITypeLoginView::placePicture(ui::View& content, const std::shared_ptr<ui::View>& picture) {
    picture->setFrame({0, 0, kPictureSize, kPictureSize});
    picture->setHidden(true);
    content.addSubview(picture);
    picture->pin(Edge::Leading, 0);
    picture->pin(Edge::CenterY);
    picture->pin(Edge::Width, kPictureSize);
    picture->pin(Edge::Height, kPictureSize);
}

std::shared_ptr<ui::ImageView> ZKITypeLoginView::addPictureImageView(ui::View& content,
                                                                     const std::string& name,
                                                                     ui::Image image) {
    auto picture = std::make_shared<ui::ImageView>(std::move(image));
    picture->setTestId(name + ".pictureImageView");
    picture->setContentMode(ui::ContentMode::AspectFill);
    placePicture(content, picture);
    return picture;
}
