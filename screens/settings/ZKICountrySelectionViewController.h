#pragma once
// The country picker, which sets the catalogue country of the whole application: one row per
// country of the catalogue (ZKICountrySelectionCell), the stored country's row selected each time
// the screen will appear. Choosing a row, even the one already selected, in this order: stores its
// code (ZKUDefaults, which posts the country change), reports the change with the code read back,
// reloads the recommended radios, reaches the cross-selling goal 7, reports the goal event, completes
// the location task, and closes the sheet, animated.
//
// presentPanel shows the scene "countrySelectionViewController" of the storyboard "Settings" in a
// sheet 320 points wide on a tablet (as wide as the key window's root screen on a phone) and 0.7
// times as high as that screen.
//
// Test ids: "countrySelection", "countrySelection.countriesTableView" (rows
// "countrySelection.countriesTableView.row.0.<row>").
//
// Made with std::make_shared. Main thread only. Throws what the storyboard throws for a scene that is
// not registered.

#include <memory>
#include <string_view>
#include <vector>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Geometry.h"

class ZKICountrySelectionViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    static constexpr const char* kSceneIdentifier = "countrySelectionViewController";
    static constexpr double kTabletWidth = 320;
    static constexpr double kHeightShare = 0.7;
    static constexpr const char* kCellIdentifier = "countryCell";
    static constexpr long kCrossSellingGoal = 7;

    static void presentPanel();
    static ui::Size panelSize();

    std::shared_ptr<ui::TableView> countriesTableView() const { return countriesTableView_.lock(); }
    const std::vector<std::shared_ptr<ENTCountry>>& countries() const { return countries_; }

    // Selects, without animation, every row of the stored country and scrolls it to the top.
    void selectStoredCountry();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    bool respondsToSelector(std::string_view selector) const override;
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

private:
    std::weak_ptr<ui::TableView> countriesTableView_;
    std::vector<std::shared_ptr<ENTCountry>> countries_;
};
