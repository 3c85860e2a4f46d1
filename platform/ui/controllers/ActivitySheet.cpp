#include "platform/ui/controllers/ActivitySheet.h"

#include <utility>

#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/TextMetrics.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace ui {

namespace {

constexpr Size kSize{320, 400};
constexpr double kSheetPadding = 16;
constexpr double kButtonHeight = 44;
constexpr double kImageHeight = 160;

}  // namespace

ActivitySheet::ActivitySheet(std::vector<Item> items) : items_(std::move(items)) {
    setModalPresentationStyle(PresentationStyle::FormSheet);
    setPreferredContentSize(kSize);
}

void ActivitySheet::loadView() {
    auto root = std::make_shared<View>(Rect{{0, 0}, kSize});
    root->setBackgroundColor(Color::white());
    const double inner = kSize.width - 2 * kSheetPadding;
    double y = kSheetPadding;
    std::size_t texts = 0;
    std::size_t images = 0;
    for (const auto& item : items_) {
        if (const auto* text = std::get_if<std::string>(&item)) {
            auto label = std::make_shared<Label>();
            label->setTestId("activity.text." + std::to_string(texts++));
            label->setText(*text);
            label->setNumberOfLines(0);
            const double height = TextMetrics::fittingSize(*text, label->font(), inner).height;
            label->setFrame({kSheetPadding, y, inner, height});
            root->addSubview(label);
            y += height + 8;
        } else {
            auto imageView = std::make_shared<ImageView>(std::get<Image>(item));
            imageView->setTestId("activity.image." + std::to_string(images++));
            imageView->setContentMode(ContentMode::AspectFit);
            imageView->setFrame({kSheetPadding, y, inner, kImageHeight});
            root->addSubview(imageView);
            y += kImageHeight + 8;
        }
    }
    auto done = std::make_shared<Button>(Rect{0, kSize.height - kButtonHeight, kSize.width, kButtonHeight});
    done->setTestId("activity.done");
    done->setTitle("Done");
    done->setTitleColor(Color::rgb255(0, 122, 255));
    done->setAutoresizingMask(FlexibleWidth);
    done->addTarget(TouchUpInside, [weak = weak_from_this()](Control&) {
        if (auto self = weak.lock()) self->dismiss(true);
    });
    root->addSubview(done);
    setView(root);
}

void ActivitySheet::viewDidDisappear(bool) {
    if (auto completion = std::exchange(completion_, nullptr)) completion(std::nullopt, false);
}

}  // namespace ui
