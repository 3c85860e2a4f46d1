/*
 * Lays out the items to share from the top down and the buttons from the bottom up, then reports
 * what the person chose. A button does its work first and passes the outcome to finish(), which
 * stores it and starts the dismissal. The completion is called later, from viewDidDisappear(),
 * with the stored outcome. Because the outcome starts as no activity and false, a sheet closed by
 * other means reports the same as "Done".
 */
#include "platform/ui/controllers/ActivitySheet.h"

#include <algorithm>
#include <utility>

#include "platform/SharedFrom.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Pasteboard.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/resources/TextMetrics.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace ui {

namespace {

constexpr Size kSize{320, 460};
constexpr double kSheetPadding = 16;
constexpr double kButtonHeight = 44;
constexpr double kImageHeight = 160;
const Color kButtonColor = Color::rgb255(0, 122, 255);

}  // namespace

ActivitySheet::ActivitySheet(std::vector<Item> items) : items_(std::move(items)) {
    setModalPresentationStyle(PresentationStyle::FormSheet);
    setPreferredContentSize(kSize);
}

std::optional<std::string> ActivitySheet::link() const {
    // The first link is the one "Open link" uses; further links are still shown and copied.
    for (const auto& item : items_) {
        if (const auto* found = std::get_if<Link>(&item)) return found->url;
    }
    return std::nullopt;
}

std::string ActivitySheet::message() const {
    // The texts are gathered before any link is looked at, so a text holding the address
    // suppresses the link even when it comes later in the items.
    std::vector<std::string> lines;
    for (const auto& item : items_) {
        if (const auto* text = std::get_if<std::string>(&item); text && !text->empty())
            lines.push_back(*text);
    }
    for (const auto& item : items_) {
        const auto* found = std::get_if<Link>(&item);
        if (!found || found->url.empty()) continue;
        // Links already added are in `lines` too, so a repeated link is written once. The texts
        // "Hi" and "See a.b" with the link "a.b" twice give two lines, "Hi" and "See a.b".
        const bool written = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(found->url) != std::string::npos;
        });
        if (!written) lines.push_back(found->url);
    }
    std::string message;
    // No line is empty, so an empty message means the first line, which takes no line break before
    // it.
    for (const auto& line : lines) message += (message.empty() ? "" : "\n") + line;
    return message;
}

void ActivitySheet::loadView() {
    auto root = std::make_shared<View>(Rect{{0, 0}, kSize});
    root->setBackgroundColor(Color::white());
    // 320 less two paddings of 16 leaves 288 for the content.
    const double inner = kSize.width - 2 * kSheetPadding;
    double y = kSheetPadding;
    // Each kind has its own count for the test ids: a text, an image and a text become text.0,
    // image.0 and text.1.
    std::size_t texts = 0;
    std::size_t images = 0;
    std::size_t links = 0;
    auto addLabel = [&](std::string testId, const std::string& text, std::optional<Color> color) {
        auto label = std::make_shared<Label>();
        label->setTestId(std::move(testId));
        label->setText(text);
        label->setNumberOfLines(0);
        if (color) label->setTextColor(*color);
        // The label wraps without a line limit, so its height is measured at the inner width
        // before the next item is placed below it.
        const double height = TextMetrics::fittingSize(text, label->font(), inner).height;
        label->setFrame({kSheetPadding, y, inner, height});
        root->addSubview(label);
        y += height + 8;
    };
    for (const auto& item : items_) {
        if (const auto* text = std::get_if<std::string>(&item)) {
            addLabel("activity.text." + std::to_string(texts++), *text, std::nullopt);
        } else if (const auto* found = std::get_if<Link>(&item)) {
            addLabel("activity.link." + std::to_string(links++), found->url, kButtonColor);
        } else {
            auto imageView = std::make_shared<ImageView>(std::get<Image>(item));
            imageView->setTestId("activity.image." + std::to_string(images++));
            imageView->setContentMode(ContentMode::AspectFit);
            imageView->setFrame({kSheetPadding, y, inner, kImageHeight});
            root->addSubview(imageView);
            y += kImageHeight + 8;
        }
    }

    // The buttons from the bottom up: "Done" last.
    const auto weak = platform::weakFrom(this);
    double bottom = kSize.height;
    auto addButton = [&](std::string testId, std::string title, std::function<void(ActivitySheet&)> action) {
        // The edge moves up before the frame is made: "Done" starts at 416, the next button at 372
        // and a third at 328. A button left out leaves no gap.
        bottom -= kButtonHeight;
        auto button = std::make_shared<Button>(Rect{0, bottom, kSize.width, kButtonHeight});
        button->setTestId(std::move(testId));
        button->setTitle(std::move(title));
        button->setTitleColor(kButtonColor);
        button->setAutoresizingMask(FlexibleWidth);
        button->addTarget(TouchUpInside, [weak, action = std::move(action)](Control&) {
            if (auto self = weak.lock()) action(*self);
        });
        root->addSubview(button);
    };
    addButton("activity.done", L("Done"), [](ActivitySheet& sheet) { sheet.finish(std::nullopt, false); });
    if (auto address = link()) {
        addButton("activity.openLink", L("Open link"), [address = *address](ActivitySheet& sheet) {
            const auto application = Application::shared();
            // The address is opened before the sheet closes. With no application, or when
            // openURL() answers false, the activity is still reported, but as not completed.
            sheet.finish(kActivityTypeOpenLink, application && application->openURL(address));
        });
    }
    // Sheets with images alone, or with empty texts and links, have nothing to copy and get no
    // button.
    if (!message().empty()) {
        addButton("activity.copy", L("Copy"), [](ActivitySheet& sheet) {
            Pasteboard::general()->setString(sheet.message());
            sheet.finish(kActivityTypeCopyMessage, true);
        });
    }
    setView(root);
}

void ActivitySheet::finish(std::optional<std::string> activity, bool completed) {
    // Both values must be stored before dismiss(), because the completion reads them once the view
    // has gone.
    activity_ = std::move(activity);
    completed_ = completed;
    dismiss(true);
}

void ActivitySheet::viewDidDisappear(bool) {
    // The member is emptied before the call, so a second disappearance, even one during the
    // completion, does not report again.
    if (auto completion = std::exchange(completion_, nullptr)) completion(activity_, completed_);
}

}  // namespace ui
