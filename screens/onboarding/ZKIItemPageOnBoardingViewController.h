#pragma once
// An onboarding page to try what the application offers (its model says what: stations or
// podcasts): a heading with its image, the country table down the left side and, beside it, the
// list of the chosen country's offer (the embedded list screen, segue "listSegue"), which slides in
// from the right edge in kSlideDuration.
//
// Once the countries are loaded and the page has appeared, the first country's list opens
// kFirstRowDelay later (once per appearance-after-load: after the first appearance, and after every
// reload of the countries). Choosing another country while a list shows slides it out and back in
// with the new list; scrolling the table slides the list away. Whatever plays from the list plays
// through the sound manager (the preview bar of the pager shows it); a podcast row opens its
// episodes' pop-up with this page as its main delegate. Plays and favourite toggles are reported as
// ONBOARDING / <screen name> / "PLAYED", "ADD_TO_FAVORITES", "REMOVE_FROM_FAVORITES".
//
// The list is hidden while the list container's leading constant (leadingContainerConstraint(),
// identifier kLeadingContainerIdentifier) is not 0: it is then the page's width, off the page.
//
// The scene "itemOnBoardingVC" of the storyboard "Main_iPhone". Test ids: "itemOnBoarding",
// "itemOnBoarding.titleImageView", ".titleLabel", ".countriesTableView" (rows
// "itemOnBoarding.countriesTableView.row.0.<row>"), ".loadingView", ".listContainer" (holding the
// list, "list.*").
//
// Made with std::make_shared; the pager gives it its model before its view loads. Main thread only.
// Nothing here throws but std::bad_alloc and what the list, the catalogue and the sound manager
// throw.

#include <memory>
#include <string_view>
#include <vector>

#include "kit/ZKIMainViewControllerProtocol.h"
#include "platform/runloop/Cancelable.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "screens/lists/ZKIListViewController.h"
#include "screens/onboarding/ZKIOnBoardingCountriesTableViewDelegate.h"
#include "screens/onboarding/ZKIOnBoardingModel.h"
#include "screens/onboarding/ZKIPageOnBoardingViewController.h"
#include "screens/onboarding/ZKIRadiosOnBoardingCountriesTableView.h"

class ZKIItemPageOnBoardingViewController : public ZKIPageOnBoardingViewController,
                                            public ZKIMainViewControllerProtocol,
                                            public ZKIListInteractionDelegate,
                                            public ZKIOnBoardingCountriesTableViewDelegate {
public:
    static constexpr const char* kSceneIdentifier = "itemOnBoardingVC";
    static constexpr const char* kListSegue = "listSegue";
    static constexpr const char* kLeadingContainerIdentifier = "itemOnBoarding.leadingContainerConstraint";
    static constexpr double kSlideDuration = 0.5;
    static constexpr double kFirstRowDelay = 1.0;

    static void registerScenes();

    const std::shared_ptr<ZKIOnBoardingModel>& model() const { return model_; }
    void setModel(std::shared_ptr<ZKIOnBoardingModel> model) { model_ = std::move(model); }

    std::shared_ptr<ZKIRadiosOnBoardingCountriesTableView> countriesTableView() const {
        return countriesTableView_.lock();
    }
    std::shared_ptr<ui::Constraint> leadingContainerConstraint() const {
        return leadingContainerConstraint_.lock();
    }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::ImageView> titleImageView() const { return titleImageView_.lock(); }
    std::shared_ptr<ui::ActivityIndicator> loadingView() const { return loadingView_.lock(); }
    std::shared_ptr<ZKIListViewController> listViewController() const { return listViewController_.lock(); }
    // The countries have loaded.
    bool isReadyToInteraction() const { return isReadyToInteraction_; }
    // The page has appeared at least once.
    bool hasAppeared() const { return hasAppeared_; }
    bool isListShown() const;

    void openFirstRow();
    // The list slides out and back in.
    void animationListView();
    void showListView();
    void hideListViewWithAnimation(bool animated);

    // ZKIOnBoardingCountriesTableViewDelegate.
    void listFromCountry(const std::shared_ptr<ENTCountry>& country) override;
    void closeList() override;
    void countriesWillLoad() override;
    void countriesDidLoad() override;

    // ZKIMainViewControllerProtocol: plays through the sound manager; the label is not used.
    void streamableObjectSelected(const Object& object, const Label& label) override;
    void playlistSelected(const std::vector<Object>& objects, const Label& label) override;
    void menuItemSelected(const std::shared_ptr<ZKIMenuItem>& item,
                          const std::shared_ptr<ZKIListViewController>& list) override;

    // ZKIListInteractionDelegate.
    void objectDidAddToFavorites() override;
    void objectDidRemoveFromFavorites() override;

    bool respondsToSelector(std::string_view selector) const override;

    ~ZKIItemPageOnBoardingViewController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(ui::Segue& segue) override;

private:
    void cancelPendingCalls();
    void openFirstRowLater();
    void report(const char* label) const;
    // The page's width, where the hidden list stands.
    double hiddenLeading() const;

    std::shared_ptr<ZKIOnBoardingModel> model_;
    std::weak_ptr<ZKIRadiosOnBoardingCountriesTableView> countriesTableView_;
    std::weak_ptr<ui::Constraint> leadingContainerConstraint_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::ImageView> titleImageView_;
    std::weak_ptr<ui::ActivityIndicator> loadingView_;
    std::weak_ptr<ZKIListViewController> listViewController_;
    bool isReadyToInteraction_ = false;
    bool hasAppeared_ = false;
    platform::Cancelable pending_;
};
