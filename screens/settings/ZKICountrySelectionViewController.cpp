/*
 * Runs the country list from its request to the user's choice. Loading the view builds the table,
 * viewDidLoad asks the data provider for the countries, and the answer fills countries_, which
 * then backs the row count, the cells and the selection alike. The chosen code itself lives in
 * ZKUDefaults: it is read there when the screen appears and written there on a tap.
 */
#include "screens/settings/ZKICountrySelectionViewController.h"

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIFormSheetViewController.h"
#include "kit/ZKITasksManager.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/FormSheet.h"
#include "screens/RootViewSize.h"
#include "screens/settings/ZKICountrySelectionCell.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"

void ZKICountrySelectionViewController::presentPanel() {
    ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(kSceneIdentifier, "Settings",
                                                                             panelSize());
}

ui::Size ZKICountrySelectionViewController::panelSize() {
    const auto root = screens::rootViewSize();
    // For a root of 390 by 800 points a phone gets 390 by 560; a tablet with a root 1000 high gets
    // 320 by 700.
    return {Version::isIpad() ? kTabletWidth : root.width, kHeightShare * root.height};
}

void ZKICountrySelectionViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, panelSize()});
    root->setTestId("countrySelection");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto table = std::make_shared<ui::TableView>(root->bounds());
    table->setTestId("countrySelection.countriesTableView");
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->setBackgroundColor(ui::Color::white());
    // The chosen country's check mark in the application's red, as the other lists' marks.
    table->setTintColor(OrbelinColors::mainRedColor());
    // cellForRow dequeues by the same identifier, so the nib has to be registered under it before
    // the table asks for rows.
    table->registerNib(ZKICountrySelectionCell::kNibName, kCellIdentifier);
    root->addSubview(table);
    // The member is weak: the root view owns the table, and users of the pointer have to check it.
    countriesTableView_ = table;
    setView(root);
}

void ZKICountrySelectionViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto self = platform::sharedFrom(this);
    if (auto table = countriesTableView()) {
        table->setDataSource(platform::WeakDelegate<ui::TableViewDataSource>(self));
        table->setDelegate(platform::WeakDelegate<ui::TableViewDelegate>(self));
    }
    // Emptied before the request, not after it, so that an answer delivered at once is not wiped
    // out.
    countries_.clear();
    // The callback holds the screen weakly: an answer that comes after the picker has gone is
    // dropped and does not keep it alive.
    ZKXDataProvider::allCountriesOnComplete(
        [weak = std::weak_ptr(self)](const ENTList<ENTCountry>& countries) {
            const auto screen = weak.lock();
            if (!screen) return;
            screen->countries_ = countries;
            if (auto table = screen->countriesTableView()) table->reloadData();
        });
}

void ZKICountrySelectionViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    selectStoredCountry();
}

void ZKICountrySelectionViewController::selectStoredCountry() {
    const auto table = countriesTableView();
    // While the list is still empty there is no row to select, so the call does nothing.
    if (!table || countries_.empty()) return;
    const auto code = ZKUDefaults::defaultCountryCode();
    for (int row = 0; row < static_cast<int>(countries_.size()); ++row) {
        if (countries_[row]->countryCode == code)
            table->selectRow({0, row}, false, ui::TableScrollPosition::Top);
    }
}

bool ZKICountrySelectionViewController::respondsToSelector(std::string_view selector) const {
    return selector == "tableView:didSelectRowAtIndexPath:";
}

int ZKICountrySelectionViewController::numberOfRows(ui::TableView&, int) {
    return static_cast<int>(countries_.size());
}

std::shared_ptr<ui::TableViewCell> ZKICountrySelectionViewController::cellForRow(ui::TableView& table,
                                                                                 ui::IndexPath indexPath) {
    auto cell = table.dequeue(kCellIdentifier, indexPath);
    // A cell of another type is returned unfilled; the index is checked by at(), which throws when
    // it is out of range.
    if (auto country = std::dynamic_pointer_cast<ZKICountrySelectionCell>(cell))
        country->populateCellWithCountry(*countries_.at(indexPath.row));
    return cell;
}

void ZKICountrySelectionViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    // An index outside the present list is ignored before anything is stored or reported.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(countries_.size())) return;
    ZKUDefaults::setDefaultCountryCode(countries_[indexPath.row]->countryCode);
    // The code has to be stored before this line, because the report reads it back from the
    // defaults.
    ZKIFeebackManager::sendReportChangeCountry(ZKUDefaults::defaultCountryCode());
    ZKUFavoritesManager::sharedManager()->reloadRecommendedRadios();
    CWCrossSelling2::reachedGoal(kCrossSellingGoal);
    ZKIFeebackManager::sendReportChangeCountry();
    ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskLocation);
    // Outside a form sheet there is nothing to close, and the choice still stands.
    if (auto sheet = ui::FormSheet::containing(*this)) sheet->dismiss(true);
}
