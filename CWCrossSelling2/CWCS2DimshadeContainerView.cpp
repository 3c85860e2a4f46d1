/*
 * Draws the backdrop as a single sublayer that is rebuilt whole when the colour is set or the view
 * is laid out.
 */
#include "CWCrossSelling2/CWCS2DimshadeContainerView.h"

CWCS2DimshadeContainerView::CWCS2DimshadeContainerView(const ui::Rect& frame, ui::Color modalBackgroundColor)
    : ui::View(frame), modalBackgroundColor_(modalBackgroundColor) {
    // Placed before any layout, because styleLayer takes the front sublayer and needs one to
    // exist.
    placeBackdrop();
}

void CWCS2DimshadeContainerView::setModalBackgroundColor(ui::Color color) {
    modalBackgroundColor_ = color;
    placeBackdrop();
}

void CWCS2DimshadeContainerView::layoutSubviews() {
    ui::View::layoutSubviews();
    placeBackdrop();
}

void CWCS2DimshadeContainerView::placeBackdrop() {
    ui::Sublayer backdrop;
    // Derived from the current bounds: a 234 x 134 view gets a 210 x 110 backdrop at (12, 12).
    backdrop.frame = bounds().inset({kBackdropInset, kBackdropInset, kBackdropInset, kBackdropInset});
    backdrop.cornerRadius = 4;
    backdrop.borderWidth = 1;
    backdrop.borderColor = ui::Color::white();
    backdrop.backgroundColor = modalBackgroundColor_;
    backdrop.shadow.color = ui::Color::black();
    backdrop.shadow.opacity = 0.5;
    backdrop.shadow.offset = {0, 0};
    layer().setSublayers({backdrop});
}
