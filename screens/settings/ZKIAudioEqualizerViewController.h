#pragma once
// The equaliser sheet: the player core's equaliser presets in one list, the chosen one ticked.
// Choosing a row stores it ("kCurrentEQPresent") and applies it to the playing audio at once; the
// sheet stays open until its close button or a tap beside it. The full and mini players open it
// with no completion, the settings page with one that refreshes its row.
//
// The scene is "audioEqualizerViewControllerId" of the storyboard "Settings" (registerScenes(),
// which also registers the row's nib). Test ids: "equalizer" (the view), "equalizer.titleLabel",
// "equalizer.closeButton", "equalizer.tableView" (rows "equalizer.tableView.row.0.<index>").
//
// Made with std::make_shared. Main thread only. Opening throws std::out_of_range while the scene is
// not registered.

#include <functional>
#include <memory>

#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ZKIAudioEqualizerViewController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    static constexpr const char* kSceneIdentifier = "audioEqualizerViewControllerId";
    static constexpr const char* kCellIdentifier = "eqRestorationCell";
    static constexpr ui::Size kTabletSize{320, 500};

    static void registerScenes();

    // Presents the sheet, animated; `completion` (when given) runs once it has been dismissed.
    static std::shared_ptr<ui::FormSheet> openPopupWithDismissCompletionHandler(
        std::function<void()> completion = nullptr);
    // 320 by 500 on a tablet; on a phone as wide as the key window's root screen and 0.9 of its height.
    static ui::Size sheetSize();

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    void closeButtonAction();

    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    void viewDidLoad() override;

private:
    std::weak_ptr<ui::TableView> tableView_;
};
