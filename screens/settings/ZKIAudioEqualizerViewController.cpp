/*
 * Shows the player core's presets as a table and keeps the tick in step with the stored choice.
 * The row index is the shared key: it selects the preset's name, is what the defaults store, and
 * is what the settings manager is given. The list itself is not copied here; each data source call
 * reads it from the manager. Registration comes first, then opening, which builds the view and
 * wires the table in viewDidLoad().
 */
#include "screens/settings/ZKIAudioEqualizerViewController.h"

#include <cstdint>
#include <utility>

#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "kit/FormSheetPresets.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/QuicksandTypeface.h"
#include "kit/ZKIQuickSandBoldButton.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "screens/RootViewSize.h"
#include "screens/settings/ZKIAudioEqualizerTableViewCell.h"
#include "services/ZKUDefaults.h"

namespace {

using ui::Edge;

// The bar's layout follows from this height: the hairline takes its last point, at 55, and the
// table starts at 56.
constexpr double kBarHeight = 56;

}  // namespace

void ZKIAudioEqualizerViewController::registerScenes() {
    ZKIAudioEqualizerTableViewCell::registerScenes();
    ui::Storyboard::registerControllerScene<ZKIAudioEqualizerViewController>("Settings", kSceneIdentifier);
}

ui::Size ZKIAudioEqualizerViewController::sheetSize() {
    // A phone whose root screen is 400 by 800 gets a sheet of 400 by 720.
    if (Version::isIpad()) return kTabletSize;
    const auto root = screens::rootViewSize();
    return {root.width, 0.9 * root.height};
}

std::shared_ptr<ui::FormSheet> ZKIAudioEqualizerViewController::openPopupWithDismissCompletionHandler(
    std::function<void()> completion) {
    auto sheet =
        FormSheetPresets::createSheetFromViewControllerIdentifier(kSceneIdentifier, "Settings", sheetSize());
    // An empty completion leaves the handler unset; wrapping it regardless would throw
    // std::bad_function_call on dismissal.
    if (completion)
        sheet->didDismissHandler = [completion = std::move(completion)](ui::FormSheet&) { completion(); };
    sheet->present(nullptr, true);
    return sheet;
}

void ZKIAudioEqualizerViewController::closeButtonAction() {
    // Does nothing when the controller is not inside a sheet.
    if (auto sheet = ui::FormSheet::containing(*this)) sheet->dismiss(true);
}

// ---- Loading ------------------------------------------------------------------------------------

void ZKIAudioEqualizerViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 500});
    root->setTestId("equalizer");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto title = LabelStyle{kQuicksandBold, 17, ui::Color::black(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>("equalizer.titleLabel", ui::L("Equalizer"));
    root->addSubview(title);
    title->pin(Edge::Leading, 96);
    title->pin(Edge::Trailing, 96);
    title->pin(Edge::Top, 0);
    title->pin(Edge::Height, kBarHeight);

    auto close = std::make_shared<ZKIQuickSandBoldButton>(ui::Rect{232, 12, 76, 32});
    close->setTestId("equalizer.closeButton");
    close->setTitle(ui::L("Close"));
    close->setTitleColor(OrbelinColors::mainRedColor());
    close->titleLabel().setFont({kQuicksandBold, 15});
    close->setBackgroundColor(OrbelinColors::mainPlayerColor());
    close->layer().setCornerRadius(4);
    // The target is weak because the controller owns the button through its view; a strong one
    // would keep both alive.
    close->addTarget(ui::TouchUpInside, platform::weakFrom(this),
                     &ZKIAudioEqualizerViewController::closeButtonAction);
    root->addSubview(close);
    close->pin(Edge::Trailing, 12);
    close->pin(Edge::Width, 76);
    // Centres the button, 32 high, in the bar: (56 - 32) / 2 = 12, the same top as in its starting
    // frame.
    close->pin(Edge::Top, (kBarHeight - 32) / 2);
    close->pin(Edge::Height, 32);

    auto hairline = std::make_shared<ui::View>(ui::Rect{0, kBarHeight - 1, 320, 1});
    hairline->setBackgroundColor(ui::Color::rgb255(228, 224, 224));
    root->addSubview(hairline);
    hairline->pin(Edge::Top, kBarHeight - 1);
    hairline->pin(Edge::Height, 1);
    hairline->pin(Edge::Leading);
    hairline->pin(Edge::Trailing);

    auto table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, 320, 500 - kBarHeight});
    table->setTestId("equalizer.tableView");
    root->addSubview(table);
    table->pinEdges({kBarHeight, 0, 0, 0});
    // The root view owns the table, and setView() below hands the root to the controller, so this
    // weak pointer stays good with the view.
    tableView_ = table;
    setView(root);
}

void ZKIAudioEqualizerViewController::viewDidLoad() {
    auto table = tableView();
    const auto self = platform::sharedFrom(this);
    // Ties the row's nib to the identifier that cellForRow() dequeues, so the two have to use the
    // same constant.
    table->registerNib(ZKIAudioEqualizerTableViewCell::kNibName, kCellIdentifier);
    table->setDelegate(platform::WeakDelegate<ui::TableViewDelegate>(self));
    table->setDataSource(platform::WeakDelegate<ui::TableViewDataSource>(self));
    table->setTintColor(OrbelinColors::mainRedColor());
}

// ---- The list -----------------------------------------------------------------------------------

int ZKIAudioEqualizerViewController::numberOfRows(ui::TableView&, int) {
    return static_cast<int>(ZKXAudioSettingsManager::getInstance().getPresets().size());
}

std::shared_ptr<ui::TableViewCell> ZKIAudioEqualizerViewController::cellForRow(ui::TableView& table,
                                                                               ui::IndexPath indexPath) {
    auto cell = table.dequeue(kCellIdentifier, indexPath);
    const auto& presets = ZKXAudioSettingsManager::getInstance().getPresets();
    // at() throws std::out_of_range for a row beyond the presets, so the table's rows must match
    // the list's size.
    if (auto row = std::dynamic_pointer_cast<ZKIAudioEqualizerTableViewCell>(cell); row && row->label())
        row->label()->setText(ui::L(presets.at(static_cast<std::size_t>(indexPath.row)).name));
    // Both outcomes are set because a dequeued cell may be a reused one that still carries a tick.
    // A stored value that matches no row ticks nothing.
    cell->setAccessory(indexPath.row == ZKUDefaults::getCurrentEQPresent() ? ui::CellAccessory::Checkmark
                                                                           : ui::CellAccessory::None);
    return cell;
}

bool ZKIAudioEqualizerViewController::respondsToSelector(std::string_view selector) const {
    return selector == "tableView:didSelectRowAtIndexPath:";
}

void ZKIAudioEqualizerViewController::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    // Read before the new choice overwrites it, since it tells which row loses its tick.
    const auto stored = ZKUDefaults::getCurrentEQPresent();
    // Keeps the cast to int below in range: a negative or larger stored value has no row to
    // untick.
    if (stored >= 0 && stored <= INT32_MAX) {
        if (auto previous = table.cellForRow({0, static_cast<int>(stored)}))
            previous->setAccessory(ui::CellAccessory::None);
    }
    table.deselectRow(indexPath, false);
    ZKUDefaults::setCurrentEQPresent(indexPath.row);
    // Runs after the unticking, so choosing the row already ticked leaves it ticked. Rows without
    // a cell at this moment need no change here: cellForRow() sets their tick from the stored
    // index when they are next built.
    if (auto chosen = table.cellForRow(indexPath)) chosen->setAccessory(ui::CellAccessory::Checkmark);
    ZKXAudioSettingsManager::getInstance().setPreset(indexPath.row);
}
