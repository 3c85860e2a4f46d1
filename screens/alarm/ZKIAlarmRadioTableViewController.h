#pragma once
// The alarm editor's station list: an explanation, the choice of the last played station, the
// favourite stations under "Favorites" and the recent ones under "Recents"; the chosen one ticked.
// When the list is about to disappear it hands the chosen station (none: the last played one) to its
// delegate.
//
// Rows with F favourites (getCellType()):
//   kind 0  row 0            the explanation, 66 points high
//   kind 1  row 1            "Start with last radio player", ticked when no station is chosen
//   kind 2  row 2            the "Favorites" heading
//   kind 3  rows 3..F+2      the favourites (only when F > 0)
//   kind 4  row F+3          the "Recents" heading
//   kind 5  later rows       the recents, newest first
// Only kinds 1, 3 and 5 highlight and can be chosen. The favourites are read afresh from the
// favourites manager every time; the recents once, when the list loads.
//
// The scene "alarmRadioTableViewController" of the storyboard "Settings" (registered by
// ZKIAlarmViewController::registerScenes()). Test ids: "alarmRadio.tableView" (rows
// "alarmRadio.tableView.row.0.<row>").
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ZKIAlarmRadioTableViewControllerDelegate : public platform::Protocol {
public:
    virtual void updateRadio(const std::shared_ptr<ENTRadio>& radio) = 0;
};

class ZKIAlarmRadioTableViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    ZKIAlarmRadioTableViewController();

    static constexpr const char* kSceneIdentifier = "alarmRadioTableViewController";
    static constexpr const char* kInfoCellIdentifier = "alarmInfoCell";
    static constexpr const char* kRadioCellIdentifier = "alarmRadioCell";
    static constexpr double kExplanationRowHeight = 66;
    static constexpr double kRowHeight = 44;

    enum CellType {
        kExplanation = 0,
        kLastPlayed = 1,
        kFavoritesHeading = 2,
        kFavorite = 3,
        kRecentsHeading = 4,
        kRecent = 5
    };

    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

    platform::WeakDelegate<ZKIAlarmRadioTableViewControllerDelegate> delegateAlarmRadio;
    // None: the last played station.
    std::shared_ptr<ENTRadio> objectSelected;
    std::vector<std::shared_ptr<ENTRadio>> recents;
    std::vector<std::shared_ptr<ENTRadio>> favorites() const;

    CellType getCellType(int row) const;
    static int getIndexFavorites(int row) { return row - 3; }
    int getIndexRecents(int row) const;
    // Whether both are stations with the same title.
    static bool isequal(const std::shared_ptr<ENTRadio>& obj, const std::shared_ptr<ENTRadio>& obj_2);

    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    double heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool shouldHighlightRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    // The station of a row of kind 3 or 5; none for the other rows.
    std::shared_ptr<ENTRadio> radioAtRow(int row) const;

    std::shared_ptr<ui::TableView> tableView_;
};
