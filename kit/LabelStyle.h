#pragma once
// The look of a label as one value (typeface and size, colour, alignment, number of lines), so that
// a screen building several labels states each look once:
//
//     const LabelStyle title{kQuicksandBold, 18, ui::Color::white(), ui::TextAlignment::Center};
//     auto label = title.make<ZKIQuickSandBoldLabel>("main.titleLabel", ui::L("Home"));
//
// Main thread only, as the labels are. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "platform/ui/views/Label.h"

struct LabelStyle {
    // A name of the font registry (platform/ui/resources/FontRegistry.h) and a size in points.
    const char* face;
    double size;
    ui::Color color;
    ui::TextAlignment alignment = ui::TextAlignment::Natural;
    // 0: as many as the text needs.
    int lines = 1;

    // A new label of class L with the test id, the text and this look.
    template <class L = ui::Label>
    std::shared_ptr<L> make(std::string testId, std::string text) const {
        auto label = std::make_shared<L>();
        label->setTestId(std::move(testId));
        label->setText(std::move(text));
        label->setFont({face, size});
        label->setTextColor(color);
        label->setAlignment(alignment);
        label->setNumberOfLines(lines);
        return label;
    }
};
