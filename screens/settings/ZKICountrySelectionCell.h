#pragma once
// The country picker's row: the country's flag (the resource image named by its code in lower case)
// and its name, on white, with a checkmark while it is the selected row. Before reuse it is white
// again and carries no accessory.
//
// The nib "ZKICountrySelectionCell" (registerScenes()). Test ids: "countryCell.countryFlagImageView",
// "countryCell.countryNameLabel".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

class ZKICountrySelectionCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ZKICountrySelectionCell";

    using ui::TableViewCell::TableViewCell;

    static void registerScenes();

    std::shared_ptr<ui::ImageView> countryFlagImageView() const { return countryFlagImageView_.lock(); }
    std::shared_ptr<ui::Label> countryNameLabel() const { return countryNameLabel_.lock(); }

    void populateCellWithCountry(const ENTCountry& country);
    void setSelected(bool selected, bool animated = false) override;
    void prepareForReuse() override;

private:
    std::weak_ptr<ui::ImageView> countryFlagImageView_;
    std::weak_ptr<ui::Label> countryNameLabel_;
};
