#pragma once
// The home screen's place until the home screen of tabs is built: a placeholder under its scene
// identifier with the operations the content container calls. It keeps its main delegate (weakly:
// the main content owns the container that owns this screen) and notes the reloads asked of it, so
// that the roads to it can be followed: reloadTabsInfo() counts, updateCollectionView() keeps the
// tab model classes in the order asked ("ZKIFavoritesTabModel", "ZKIRecentsTabModel").
//
// Test ids: those of ContentPlaceholderViewController with the name "home".
//
// Made with std::make_shared (its scene does it). Main thread only. Nothing here throws but
// std::bad_alloc.

#include <memory>
#include <string>
#include <vector>

#include "app/kit/ZKIMainViewControllerProtocol.h"
#include "platform/WeakDelegate.h"
#include "screens/ContentPlaceholderViewController.h"

class ZKIGridViewController : public ContentPlaceholderViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKIGridViewController";
    // The tab model classes of the favourites and the recents tabs.
    static constexpr const char* kFavoritesTabModel = "ZKIFavoritesTabModel";
    static constexpr const char* kRecentsTabModel = "ZKIRecentsTabModel";

    ZKIGridViewController();

    static void registerScene(const std::string& storyboard);

    std::shared_ptr<ZKIMainViewControllerProtocol> mainDelegate() const { return mainDelegate_.lock(); }
    void setMainDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate) {
        mainDelegate_ = delegate;
    }
    // Rebuilds the tabs.
    void reloadTabsInfo() { ++tabsReloads_; }
    // Reloads the first tab whose model is of that class.
    void updateCollectionView(const std::string& tabModelClass) {
        updatedTabModels_.push_back(tabModelClass);
    }

    int tabsReloads() const { return tabsReloads_; }
    const std::vector<std::string>& updatedTabModels() const { return updatedTabModels_; }

private:
    platform::WeakDelegate<ZKIMainViewControllerProtocol> mainDelegate_;
    int tabsReloads_ = 0;
    std::vector<std::string> updatedTabModels_;
};
