/*
 * Paints the dimming on the view's own layer, again at each layout because the gradient depends on
 * the size, and turns a touch that ends inside into a notification.
 */
#include "CWCrossSelling2/CWCS2DimshadeGradientView.h"

#include <algorithm>
#include <cmath>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/input/Touch.h"

CWCS2DimshadeGradientView::CWCS2DimshadeGradientView(const ui::Rect& frame, Style style)
    : ui::View(frame), style_(style) {
    paint();
}

void CWCS2DimshadeGradientView::layoutSubviews() {
    ui::View::layoutSubviews();
    paint();
}

void CWCS2DimshadeGradientView::paint() {
    if (style_ == Style::SolidDimming) {
        layer().setGradient(std::nullopt);
        setBackgroundColor({0, 0, 0, 0.55});
        return;
    }
    const ui::Size size = bounds().size;
    const ui::Point center{std::round(size.width / 2), std::round(size.height / 2)};
    // At 320 x 480 the centre is (160, 240) and the radius 480. A corner is about 288 points away,
    // 0.6 of the radius, so its opacity is about 0.3 + 0.6 * 0.5 = 0.6.
    auto dimming = ui::Gradient::radial(center, std::max(size.width, size.height),
                                        {{0, ui::Color{0, 0, 0, 0.3}}, {1, ui::Color{0, 0, 0, 0.8}}});
    dimming.extendsAfterEnd = true;
    layer().setGradient(dimming);
}

void CWCS2DimshadeGradientView::touchesEnded(const ui::Touch& touch) {
    // A touch that slid off the view before ending does not count as a tap.
    if (!bounds().contains(touch.locationIn(this))) return;
    platform::NotificationCenter::defaultCenter().post(kTappedNotification);
}
