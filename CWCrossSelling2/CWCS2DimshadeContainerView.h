#pragma once
// The frame the cross-selling presenter puts around its content: a backdrop layer 12 points inside
// its edges, with corners rounded by 4 points, a white 1-point border, a black shadow at 0.5 opacity
// all round, and the presenter's modal background colour as its fill. The content sits 17 points
// in, 5 points inside the backdrop's edge. The backdrop follows the view's size. Main thread only.

#include "platform/ui/views/View.h"

class CWCS2DimshadeContainerView final : public ui::View {
public:
    static constexpr double kBackdropInset = 12;

    CWCS2DimshadeContainerView(const ui::Rect& frame, ui::Color modalBackgroundColor);

    ui::Color modalBackgroundColor() const noexcept { return modalBackgroundColor_; }
    void setModalBackgroundColor(ui::Color color);
    // The backdrop layer, as it is now.
    const ui::Sublayer& styleLayer() const { return layer().sublayers().front(); }

    void layoutSubviews() override;

private:
    void placeBackdrop();

    ui::Color modalBackgroundColor_;
};
