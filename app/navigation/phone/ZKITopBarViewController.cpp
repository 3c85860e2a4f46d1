#include "app/navigation/phone/ZKITopBarViewController.h"

#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Storyboard.h"

void ZKITopBarViewController::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKITopBarViewController>(storyboard, kSceneIdentifier);
}

void ZKITopBarViewController::loadView() {
    auto bar = ZKITopBarView::make();
    topBarView_ = bar;
    setView(bar);
}

void ZKITopBarViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    topBarView()->setDelegate(platform::sharedFrom(this));
}

void ZKITopBarViewController::menuButtonPressed() {
    auto delegate = delegate_.lock();
    if (delegate && delegate->respondsToSelector("menuButtonPressed")) delegate->menuButtonPressed();
}

void ZKITopBarViewController::searchButtonPressed() {
    auto delegate = delegate_.lock();
    if (delegate && delegate->respondsToSelector("showSearchView")) delegate->showSearchView();
}

void ZKITopBarViewController::hideSearchView() {
    auto delegate = delegate_.lock();
    if (delegate && delegate->respondsToSelector("hideSearchView:")) delegate->hideSearchView(nullptr);
}
