#include "kit/Border.h"

namespace {

// A border layer over `view` with the frame `frame`.
void addBorderLayer(ui::View& view, ui::Rect frame, ui::Color color, double width) {
    view.setClipsToBounds(true);
    ui::Sublayer border;
    border.frame = frame;
    border.borderWidth = width;
    border.borderColor = color;
    view.layer().addSublayer(border);
}

}  // namespace

// Each frame reaches `width` past the view on the three other sides, so that their borders fall
// outside it and the view's clipping hides them.
void Border::addRightBorder(ui::View& view, ui::Color color, double width) {
    const ui::Size size = view.frame().size;
    addBorderLayer(view, {-width, -width, size.width + width, size.height + 2 * width}, color, width);
}

void Border::addLeftBorder(ui::View& view, ui::Color color, double width) {
    const ui::Size size = view.frame().size;
    addBorderLayer(view, {0, -width, size.width + width, size.height + 2 * width}, color, width);
}

void Border::addBottonBorder(ui::View& view, ui::Color color, double width) {
    const ui::Size size = view.frame().size;
    addBorderLayer(view, {-width, -width, size.width + 2 * width, size.height + width}, color, width);
}

void Border::addBorderWithCorners(ui::View& view, unsigned corners, ui::Size cornerRadii, ui::Color color) {
    const ui::RoundedRect shape{view.bounds(), corners, cornerRadii};
    view.layer().setMask(shape);
    ui::Sublayer outline;
    outline.frame = view.bounds();
    outline.strokePath = shape;
    outline.lineWidth = kOutlineWidth;
    outline.strokeColor = color;
    view.layer().addSublayer(outline);
}
