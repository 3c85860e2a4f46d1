/*
 * Registers the nib that builds one equaliser row, a single label in the cell's content view.
 */
#include "screens/settings/ZKIAudioEqualizerTableViewCell.h"

#include <vector>

#include "kit/LabelStyle.h"
#include "kit/QuicksandTypeface.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/controllers/Nib.h"

void ZKIAudioEqualizerTableViewCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        auto cell = std::make_shared<ZKIAudioEqualizerTableViewCell>(ui::Rect{0, 0, 320, 44});
        auto label = LabelStyle{kQuicksandRegular, 16, ui::Color::black()}.make<ZKIQuickSandRegularLabel>(
            "equalizerCell.label", "");
        cell->contentView()->addSubview(label);
        label->pinEdges({0, 20, 0, 8});
        // Kept weakly, since the content view owns the label. A cell made without the nib has no
        // label, and label() returns null.
        cell->label_ = label;
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}
