#pragma once
// The cross-selling presenter's dimmed background: a radial gradient around its centre, from black
// at 0.3 opacity to black at 0.8 at the distance of its larger side (and beyond), or a plain black
// fill at 0.55 opacity. A touch that ends on it posts kTappedNotification on the default
// notification centre. Main thread only.

#include "platform/ui/views/View.h"

class CWCS2DimshadeGradientView final : public ui::View {
public:
    static constexpr const char* kTappedNotification = "CWCS2DimshadeGradientViewTapped";

    enum class Style : unsigned { RadialGradient = 0, SolidDimming = 1 };

    CWCS2DimshadeGradientView(const ui::Rect& frame, Style style);

    Style style() const noexcept { return style_; }

    void layoutSubviews() override;
    void touchesEnded(const ui::Touch& touch) override;

private:
    // The dimming for the current size.
    void paint();

    Style style_;
};
