#include "platform/ui/controls/VolumeView.h"

#include "platform/ui/controls/OutputVolume.h"

namespace ui {

VolumeView::VolumeView(const Rect& frame) : View(frame), slider_(std::make_shared<Slider>()) {
    slider_->setValue(OutputVolume::volume());
    slider_->addTarget(
        ValueChanged, [](Control& sender) { OutputVolume::setVolume(static_cast<Slider&>(sender).value()); });
}

void VolumeView::didMoveToSuperview() {
    // Subviews join a view only once it is owned (made with std::make_shared).
    if (slider_->superview().get() == this) return;
    addSubview(slider_);
    setNeedsLayout();
}

void VolumeView::didMoveToWindow() {
    // Observed from the first time the view is in a tree (weak_from_this needs the shared owner).
    if (observer_) return;
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        kOutputVolumeDidChangeNotification, [weak = weak_from_this()](const platform::Notification&) {
            auto self = std::static_pointer_cast<VolumeView>(weak.lock());
            if (self && !self->slider_->isTracking() && !self->slider_->isHighlighted())
                self->slider_->setValue(OutputVolume::volume());
        });
    slider_->setValue(OutputVolume::volume());
}

void VolumeView::layoutSubviews() {
    View::layoutSubviews();
    slider_->setFrame(volumeSliderRect(bounds()));
}

}  // namespace ui
