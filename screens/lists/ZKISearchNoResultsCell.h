#pragma once
// The row that says a search found no station: "No radios with this name", and under it an
// invitation to suggest one ("Tap to add a new radio suggestion"), each on as many lines as it
// needs. No screen shows it yet.
//
// The nib "ZKISearchNoResultsCell" (registerScenes()). Test ids: "searchNoResultsCell.noRadiosLabel",
// "searchNoResultsCell.tapLabel".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Label.h"

class ZKISearchNoResultsCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ZKISearchNoResultsCell";
    static constexpr const char* kNoRadios = "No radios with this name";
    static constexpr const char* kTap = "Tap to add a new radio suggestion";

    using ui::TableViewCell::TableViewCell;

    static void registerScenes();

    std::shared_ptr<ui::Label> tapLabel() const { return tapLabel_.lock(); }
    std::shared_ptr<ui::Label> noRadiosLabel() const { return noRadiosLabel_.lock(); }

    void awakeFromNib() override;

private:
    std::weak_ptr<ui::Label> tapLabel_;
    std::weak_ptr<ui::Label> noRadiosLabel_;
};
