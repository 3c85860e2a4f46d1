/*
 * Describes the button as three vector shapes, builds that list on the first call of picture and
 * sets the same list on the layer of each button made.
 */
#include "CWCrossSelling2/CWCS2DimshadeCloseButton.h"

namespace {

// A black shadow `offset` away, blurred over `blur` points.
ui::Shadow blackShadow(ui::Size offset, double blur) {
    ui::Shadow shadow;
    shadow.color = ui::Color::black();
    shadow.opacity = 1;
    shadow.radius = blur;
    shadow.offset = offset;
    return shadow;
}

std::vector<ui::Shape> makePicture() {
    // Centred on (16, 15), one point above the button's middle, which leaves 5 points below the
    // circle for the ring's line and its shadow.
    const ui::Rect circle{4, 3, 24, 24};
    auto disc = ui::Shape::ellipseIn(circle);
    disc.fillGradient = ui::Gradient::linear(
        {16, 3}, {16, 27}, {{0, ui::Color{0.21, 0.21, 0.21, 0.9}}, {1, ui::Color{0.03, 0.03, 0.03, 0.9}}});

    auto ring = ui::Shape::ellipseIn(circle);
    ring.lineWidth = 2;
    ring.strokeColor = ui::Color::white();
    ring.shadow = blackShadow({0, 1}, 3);

    // The twelve corners run round the outline, centred on (16, 15) like the circle. The arms are
    // diagonal and about 4 points wide: from (19.54, 8.64) to (22.36, 11.46) is 2.82 each way.
    auto cross = ui::Shape::polygon({{22.36, 11.46},
                                     {18.83, 15},
                                     {22.36, 18.54},
                                     {19.54, 21.36},
                                     {16, 17.83},
                                     {12.46, 21.36},
                                     {9.64, 18.54},
                                     {13.17, 15},
                                     {9.64, 11.46},
                                     {12.46, 8.64},
                                     {16, 12.17},
                                     {19.54, 8.64}});
    cross.fillColor = ui::Color::white();
    cross.shadow = blackShadow({0, 1}, 0);
    return {disc, ring, cross};
}

}  // namespace

CWCS2DimshadeCloseButton::CWCS2DimshadeCloseButton() : ui::Button(ui::Rect{0, 0, kSize, kSize}) {
    layer().setShapes(picture());
}

const std::vector<ui::Shape>& CWCS2DimshadeCloseButton::picture() {
    // Built once on first use and kept until the process ends, so the returned reference stays
    // valid.
    static const std::vector<ui::Shape> shapes = makePicture();
    return shapes;
}
