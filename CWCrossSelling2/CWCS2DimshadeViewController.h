#pragma once
// The root screen of the cross-selling presenter's window: a clear view over the whole window,
// status bar area included, holding the dimmed background (styleView) that fills it. Main thread only.

#include <memory>

#include "CWCrossSelling2/CWCS2DimshadeGradientView.h"
#include "platform/ui/controllers/ViewController.h"

class CWCS2DimshadeViewController final : public ui::ViewController {
public:
    explicit CWCS2DimshadeViewController(CWCS2DimshadeGradientView::Style backgroundStyle);

    // The dimmed background, once the view is loaded.
    std::shared_ptr<CWCS2DimshadeGradientView> styleView() const { return styleView_.lock(); }

    void loadView() override;
    void viewDidLoad() override;

private:
    CWCS2DimshadeGradientView::Style backgroundStyle_;
    std::weak_ptr<CWCS2DimshadeGradientView> styleView_;
};
