#pragma once
// The onboarding's country table, its own data source and delegate: the current country first, then
// every other country of the catalogue that has stations, by name. Choosing a row reports ONBOARDING
// / <tagName> / "SELECTED_COUNTRY" and asks the country delegate for that country's list;
// selectFirstRow() does the same for row 0 without the report; any scroll of the table closes the
// list.
//
// setupCountries() tells the delegate countriesWillLoad, reads the countries on a global queue and,
// back on the main queue, reloads the rows and tells it countriesDidLoad. A table gone by then is
// told nothing.
//
// Rows: reuse identifier "onBoardingCountryCellId", ZKIOnBoardingCountryTableViewCell.
//
// Made with make(). Main thread only, but for the catalogue read. Nothing here throws but
// std::bad_alloc and what the catalogue throws.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/lists/TableView.h"
#include "screens/onboarding/ZKIOnBoardingCountriesTableViewDelegate.h"

class ZKIRadiosOnBoardingCountriesTableView : public ui::TableView,
                                              public ui::TableViewDataSource,
                                              public ui::TableViewDelegate {
public:
    using Countries = std::vector<std::shared_ptr<ENTCountry>>;
    static constexpr const char* kCellIdentifier = "onBoardingCountryCellId";

    // For make() only.
    using ui::TableView::TableView;
    static std::shared_ptr<ZKIRadiosOnBoardingCountriesTableView> make(const ui::Rect& frame);

    // `current` first (when there is one), then every country of `all` whose id differs from it, in
    // their order.
    static Countries countriesWithCurrentFirst(const std::shared_ptr<ENTCountry>& current,
                                               const Countries& all);

    const Countries& countries() const { return countries_; }
    void setCountryDelegate(platform::WeakDelegate<ZKIOnBoardingCountriesTableViewDelegate> delegate) {
        countryDelegate_ = std::move(delegate);
    }
    const std::string& tagName() const { return tagName_; }
    void setTagName(std::string name) { tagName_ = std::move(name); }

    void setupCountries();
    void selectFirstRow();

    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    bool respondsToSelector(std::string_view selector) const override;

private:
    void countriesArrived(Countries countries);

    Countries countries_;
    platform::WeakDelegate<ZKIOnBoardingCountriesTableViewDelegate> countryDelegate_;
    std::string tagName_;
};
