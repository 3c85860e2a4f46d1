#pragma once
// A row of the equaliser sheet: the localised name of one preset. The nib "ZKIAudioEqualizerTableViewCell"
// (registerScenes()); its label's test id is "equalizerCell.label".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Label.h"

class ZKIAudioEqualizerTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ZKIAudioEqualizerTableViewCell";

    using ui::TableViewCell::TableViewCell;

    static void registerScenes();

    std::shared_ptr<ui::Label> label() const { return label_.lock(); }

private:
    std::weak_ptr<ui::Label> label_;
};
