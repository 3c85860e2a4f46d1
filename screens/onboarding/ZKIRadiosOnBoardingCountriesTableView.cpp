/*
 * Fills a table with countries and turns row choices into requests for that country's list.
 * Loading starts with setupCountries(), which leaves the main queue for the catalogue read and
 * comes back to store the ordered result. Row count, cells and selection all read that one stored
 * vector, so it is replaced only together with a reload. The country delegate hears about loading,
 * choices and scrolling.
 */
#include "screens/onboarding/ZKIRadiosOnBoardingCountriesTableView.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/SharedFrom.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "screens/onboarding/ZKIOnBoardingCountryTableViewCell.h"
#include "services/ZKUDefaults.h"

using Delegate = ZKIOnBoardingCountriesTableViewDelegate;

std::shared_ptr<ZKIRadiosOnBoardingCountriesTableView> ZKIRadiosOnBoardingCountriesTableView::make(
    const ui::Rect& frame) {
    auto table = std::make_shared<ZKIRadiosOnBoardingCountriesTableView>(frame);
    table->registerNib(ZKIOnBoardingCountryTableViewCell::kNibName, kCellIdentifier);
    table->setRowHeight(ZKIOnBoardingCountryTableViewCell::kRowHeight);
    table->setBackgroundColor(ui::Color::clear());
    // The table is handed to itself as a shared pointer, which a constructor could not supply;
    // hence this factory.
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(table));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(table));
    return table;
}

ZKIRadiosOnBoardingCountriesTableView::Countries
ZKIRadiosOnBoardingCountriesTableView::countriesWithCurrentFirst(const std::shared_ptr<ENTCountry>& current,
                                                                 const Countries& all) {
    Countries countries;
    if (current) countries.push_back(current);
    for (const auto& country : all) {
        // Skips null entries and the catalogue's own entry for the current country, which would
        // otherwise appear twice: with current id 5 and catalogue ids 3, 5, 9 the result is 5, 3,
        // 9. Without a current country only nulls are skipped.
        if (country && (!current || country->countryID != current->countryID)) countries.push_back(country);
    }
    return countries;
}

void ZKIRadiosOnBoardingCountriesTableView::setupCountries() {
    countryDelegate_.call(&Delegate::countriesWillLoad);
    // Read here, on the main thread, with the settings.
    auto current = ZKUDefaults::currentCountry();
    // Only a weak reference crosses the queues, so a slow read does not keep a closed table alive.
    const auto weak = platform::weakFrom(this);
    platform::Queue::global().async([weak, current = std::move(current)] {
        ZKXDataProvider::allCountriesOnComplete([&](ENTList<ENTCountry> all) {
            // The ordered list is built in the capture, before the hop, so the main queue only
            // receives the finished vector.
            platform::Queue::main().async(platform::bindWeak(
                weak, [countries = countriesWithCurrentFirst(current, all)](auto& table) mutable {
                    table.countriesArrived(std::move(countries));
                }));
        });
    });
}

void ZKIRadiosOnBoardingCountriesTableView::countriesArrived(Countries countries) {
    // Stored and reloaded before the delegate is told, so a delegate that answers with
    // selectFirstRow() finds rows to select.
    countries_ = std::move(countries);
    reloadData();
    countryDelegate_.call(&Delegate::countriesDidLoad);
}

void ZKIRadiosOnBoardingCountriesTableView::selectFirstRow() {
    if (countries_.empty()) return;
    selectRow({0, 0}, true, ui::TableScrollPosition::Top);
    countryDelegate_.call(&Delegate::listFromCountry, countries_.front());
}

int ZKIRadiosOnBoardingCountriesTableView::numberOfRows(ui::TableView&, int) {
    return static_cast<int>(countries_.size());
}

std::shared_ptr<ui::TableViewCell> ZKIRadiosOnBoardingCountriesTableView::cellForRow(
    ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = table.dequeue(kCellIdentifier, indexPath);
    // A cell of another class is returned unfilled.
    if (const auto row = std::dynamic_pointer_cast<ZKIOnBoardingCountryTableViewCell>(cell))
        row->populateCellWithCountry(*countries_.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void ZKIRadiosOnBoardingCountriesTableView::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(countries_.size())) return;
    ZKIFeebackManager::sendReportOnBoarding(tagName_, ZKIFeebackManager::kOnBoardingSelectedCountry);
    countryDelegate_.call(&Delegate::listFromCountry, countries_[static_cast<std::size_t>(indexPath.row)]);
}

void ZKIRadiosOnBoardingCountriesTableView::scrollViewDidScroll(ui::ScrollView&) {
    countryDelegate_.call(&Delegate::closeList);
}

bool ZKIRadiosOnBoardingCountriesTableView::respondsToSelector(std::string_view selector) const {
    return selector == "tableView:didSelectRowAtIndexPath:" || selector == "scrollViewDidScroll:";
}
