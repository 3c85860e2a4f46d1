/*
 * Fills a home page with placeholder content and counts its reloads. The tab model must not be
 * null, as loadView reads it unchecked.
 */
#include "screens/ZKITabListCollectionViewController.h"

#include "platform/ui/resources/Localization.h"
#include "screens/ContentPlaceholderViewController.h"

void ZKITabListCollectionViewController::reloadContent() {
    if (canDoReload_) ++contentReloads_;
}

void ZKITabListCollectionViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 400});
    const auto& key = tabModel_->key();
    // A tab with the key "news" gets the name "home.news".
    ContentPlaceholderViewController::fillView(*root, key ? "home." + *key : std::string("home.tab"),
                                               tabModel_->tabTitle(),
                                               ui::L("The radios and podcasts of this tab will show here."));
    setView(root);
}

void ZKITabListCollectionViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Must come before the reload, which would otherwise be ignored; the count then stands at 1.
    canDoReload_ = true;
    reloadContent();
}
