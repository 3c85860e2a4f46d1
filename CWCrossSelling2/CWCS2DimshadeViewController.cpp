/*
 * Supplies a clear root view and puts the dimmed background in it, both with flexible width and
 * height so that they follow the window's size.
 */
#include "CWCrossSelling2/CWCS2DimshadeViewController.h"

#include "platform/ui/app/Device.h"

CWCS2DimshadeViewController::CWCS2DimshadeViewController(CWCS2DimshadeGradientView::Style backgroundStyle)
    : backgroundStyle_(backgroundStyle) {
    setWantsFullScreenLayout(true);
}

void CWCS2DimshadeViewController::loadView() {
    auto view = std::make_shared<ui::View>(ui::Screen::main().bounds());
    view->setBackgroundColor(ui::Color::clear());
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setView(view);
}

void CWCS2DimshadeViewController::viewDidLoad() {
    auto background = std::make_shared<CWCS2DimshadeGradientView>(view()->bounds(), backgroundStyle_);
    background->setTestId("dimshade.styleView");
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(background);
    // Held weakly beside the view tree. Until this has run styleView() is null, and the presenter
    // then shows and hides without animation.
    styleView_ = background;
}
