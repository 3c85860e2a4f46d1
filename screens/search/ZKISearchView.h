#pragma once
// The search results: the overlay that shows what the global search found while the user types, as
// station and podcast rows, with a spinner while a search runs and a no-result panel that invites
// the user to suggest a new station. It is the search manager's delegate from the moment it is made
// (the newest view replaces any earlier one there, since the manager keeps one); the manager's
// calls drive its states:
//
//   state       table      spinner  no-result panel  entered by
//   idle        hidden     hidden   hidden           make(); searchStrIsEmpty
//   searching   unchanged  shown    hidden           requestDidStart
//   results     shown      hidden   hidden           requestDidFinish with rows
//   no result   hidden     hidden   shown            requestDidFinish without rows; requestDidFinishWithError
//
// The rows of an earlier text stay while the next one is searched, and go when it finds nothing
// (the no-result state has no rows): the search manager answers only the latest text, so the panel
// never stands over rows that another text found.
//
// Every finished search completes the search task, with or without results; a failed one does not.
// A station becomes a ZKIRadioItem row, a podcast a ZKIPodcastMenuItem row (none for a podcast
// without an identifier); anything else is skipped. A station row tapped reports the global search
// with its name, is played through the main delegate with its title label (which the main content
// flies into the player), and the search closes; a podcast row opens the podcast's episodes and
// the search closes once the pop-up played an episode. A tap on the no-result panel puts the keyboard
// away and opens the suggest-a-radio form. Dragging the rows puts the keyboard away. The favourites
// notification redraws the rows, so that their favourite marks follow.
//
// The view's content is the nib "ZKISearchView" (registerScenes(); make() registers it when needed),
// laid over the whole view. Test ids: "searchView" (the view), "searchView.view" (the content),
// "searchView.backgroundView", "searchView.tableView" (rows "searchView.tableView.row.0.<row>" with
// their outlets named after the row), "searchView.loadingView", "searchView.noResultView",
// "searchView.noResultTitleLabel", "searchView.noResultSubTitleLabel".
//
// Made by make(). Main thread only: the search manager calls it on the main queue. Nothing here throws
// but std::bad_alloc and what the main delegate and the screens it opens throw.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ZKIMainViewControllerProtocol.h"
#include "platform/WeakDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "screens/menu/ZKIMenuItem.h"
#include "services/ZKXSearchDelegate.h"

class ZKISearchView : public ui::View,
                      public ZKXSearchDelegate,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate {
public:
    static constexpr const char* kNibName = "ZKISearchView";
    static constexpr const char* kItemCell = "ItemCell";
    static constexpr double kRowHeight = 70;

    using Items = std::vector<std::shared_ptr<ZKIMenuItem>>;

    explicit ZKISearchView(const ui::Rect& frame) : ui::View(frame) {}

    static void registerScenes();
    // A new search view of that frame, set up: idle, and the search manager's delegate.
    static std::shared_ptr<ZKISearchView> make(const ui::Rect& frame);

    std::shared_ptr<ZKIMainViewControllerProtocol> mainDelegate() const { return mainDelegate_.lock(); }
    void setMainDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate) {
        mainDelegate_ = delegate;
    }
    const Items& items() const { return items_; }

    const std::shared_ptr<ui::View>& view() const { return view_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::View> loadingView() const { return loadingView_.lock(); }
    std::shared_ptr<ui::View> noResultView() const { return noResultView_.lock(); }
    std::shared_ptr<ui::Label> noResultTitleLabel() const { return noResultTitleLabel_.lock(); }
    std::shared_ptr<ui::Label> noResultSubTitleLabel() const { return noResultSubTitleLabel_.lock(); }
    std::shared_ptr<ui::View> backgroundView() const { return backgroundView_.lock(); }

    void hideBackgroundView();
    // Redraws the rows.
    void updateFavoriteViews();
    // The no-result panel's action.
    void noResultButtonAction();

    // ZKXSearchDelegate.
    void searchStrIsEmpty() override;
    void requestDidStart() override;
    void requestDidFinish(const std::vector<std::shared_ptr<ENTStreamableObject>>& results,
                          const std::string& searchTerms) override;
    void requestDidFinishWithError(const platform::Error& error) override;

    // ui::TableViewDataSource, ui::TableViewDelegate.
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    double heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    bool respondsToSelector(std::string_view selector) const override;

private:
    void setupView();
    // The no-result state.
    void showNoResult();
    // Asks the main delegate to close the search, with nothing to run after.
    void hideSearch() const;

    std::shared_ptr<ui::View> view_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::View> loadingView_;
    std::weak_ptr<ui::View> noResultView_;
    std::weak_ptr<ui::Label> noResultTitleLabel_;
    std::weak_ptr<ui::Label> noResultSubTitleLabel_;
    std::weak_ptr<ui::View> backgroundView_;
    Items items_;
    platform::WeakDelegate<ZKIMainViewControllerProtocol> mainDelegate_;
    platform::NotificationCenter::Token favoritesObserver_;
};
