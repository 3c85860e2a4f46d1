#pragma once
// The list rows' scene (`orbelin ui --gallery rows`): the rows every catalogue list is made of, in a
// table instead of the root screen, so that their look can be seen before the list screen shows
// them: the radios menu's first rows (no image, an arrow), countries with their flags, the current
// country's first stations (artwork or placeholder, the city and frequency, the favourite toggle),
// two chart songs with their rank, a podcast episode (no accessory), the promotion row and the two
// spare rows no list shows yet (no results, loading); the network-error view closes the table.
//
// Test ids: "rows" (the view), "rows.title", "rows.table" (rows "rows.table.row.0.N", their outlets
// "rows.table.row.0.N.NAME"), "networkError". It is the initial scene of the storyboard kStoryboard,
// which registerScenes() registers.
//
// Main thread only.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "screens/menu/ZKIMenuItem.h"

class ListRowsGalleryViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboard = "ListRowsGallery";

    static void registerScenes();

    void loadView() override;
    void viewDidLoad() override;

    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    double heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool respondsToSelector(std::string_view selector) const override;

private:
    std::vector<std::shared_ptr<ZKIMenuItem>> items_;
    int firstSong_ = 0;
    std::weak_ptr<ui::TableView> table_;
};
