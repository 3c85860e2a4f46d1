#pragma once
// A row of the onboarding's country table: the country's flag (the resource image named by its code
// in lower case) and its name, in white on the page's colour; the chosen row is lighter.
//
// The nib "ZKIOnBoardingCountryTableViewCell" (registerScenes()). Test ids:
// "onBoardingCountryCell.flagImageView", "onBoardingCountryCell.countryLabel".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

class ZKIOnBoardingCountryTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ZKIOnBoardingCountryTableViewCell";
    static constexpr double kRowHeight = 44;

    using ui::TableViewCell::TableViewCell;

    static void registerScenes();

    std::shared_ptr<ui::ImageView> flagImageView() const { return flagImageView_.lock(); }
    std::shared_ptr<ui::Label> countryLabel() const { return countryLabel_.lock(); }

    void populateCellWithCountry(const ENTCountry& country);

private:
    std::weak_ptr<ui::ImageView> flagImageView_;
    std::weak_ptr<ui::Label> countryLabel_;
};
