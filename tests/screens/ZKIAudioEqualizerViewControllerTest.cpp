// The equaliser sheet: its size on each device, the tick on the stored preset, a choice stored and
// applied to the audio at once, and the completion that runs only when the sheet goes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "kit/OrbelinColors.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/controllers/FormSheet.h"
#include "screens/settings/ZKIAudioEqualizerTableViewCell.h"
#include "screens/settings/ZKIAudioEqualizerViewController.h"
#include "services/ZKUDefaults.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using Equalizer = ZKIAudioEqualizerViewController;

// What the audio chain hears of the presets.
struct PresetListener : ZKXAudioSettingsManagerInterface {
    // The value arrives untyped, so it is read as an int16_t after the event has proved to be the
    // preset one; other events leave the list alone.
    void settingsChanged(int event, const void* value) noexcept override {
        if (event == kEventPreset) presets.push_back(*static_cast<const int16_t*>(value));
    }
    std::vector<int> presets;
};

// Keeps a reference to the environment, which must therefore outlive it, and the sheet opened
// last, so that a test can look at the sheet after open() has returned its content.
class EqualizerSheet {
public:
    // A plain root controller is put up first, so that the application has a screen for the sheet
    // to be presented over.
    explicit EqualizerSheet(app::test::AppEnvironment& env) : env_(env) {
        env_.startApplication(std::make_shared<ui::ViewController>());
        env_.harness().settle();
    }

    // The second that passes lets the sheet finish sliding in before a test measures or taps it.
    // The result is null if the sheet's content is no equaliser.
    std::shared_ptr<Equalizer> open(std::function<void()> completion = nullptr) {
        sheet = Equalizer::openPopupWithDismissCompletionHandler(std::move(completion));
        env_.harness().advance(1);
        return std::dynamic_pointer_cast<Equalizer>(sheet->content());
    }
    // The rows that carry a tick.
    std::vector<int> ticked(Equalizer& equalizer) {
        // Asks the controller for its cells instead of reading those on the table, so a preset
        // stored behind the sheet's back shows here without a reload.
        std::vector<int> rows;
        auto& table = *equalizer.tableView();
        for (int row = 0; row < table.numberOfRows(0); ++row) {
            if (equalizer.cellForRow(table, {0, row})->accessory() == ui::CellAccessory::Checkmark)
                rows.push_back(row);
        }
        return rows;
    }

    std::shared_ptr<ui::FormSheet> sheet;

private:
    app::test::AppEnvironment& env_;
};

TEST(ZKIAudioEqualizerViewControllerTest,
     ThePhoneSheetTakesTheScreensWidthAndMostOfItsHeightTheTabletsIsFixed) {
    // A phone's sheet gets nine tenths of the height left by the status bar: 667 - 20 = 647 gives
    // 582.3 points, and 568 - 20 = 548 gives 493.2.
    const struct {
        ui::Device device;
        ui::Size size;
    } cases[] = {
        // Below the 20-point status bar.
        {ui::Device::phone(375, 667), {375, 0.9 * 647}},
        {ui::Device::phone(320, 568), {320, 0.9 * 548}},
        {ui::Device::tablet(), {320, 500}},
    };
    for (const auto& c : cases) {
        // A new environment for each case, since the device is fixed when it is built. The sheets
        // are declared after it and so go before it.
        app::test::ScreensEnvironment env(c.device, app::test::Defaults::NotRegistered);
        EqualizerSheet sheets(env);
        sheets.open();
        EXPECT_EQ(sheets.sheet->frame().size, c.size) << c.size.width;
    }
}

class ZKIAudioEqualizerTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    ZKIAudioEqualizerTest() : ScreensEnvironment(ui::Device::phone(), app::test::Defaults::NotRegistered) {}
    EqualizerSheet sheets_{*this};
};

TEST_F(ZKIAudioEqualizerTest, EachPresetIsARowAndOnlyTheStoredOneIsTicked) {
    const auto& presets = ZKXAudioSettingsManager::getInstance().getPresets();
    auto equalizer = sheets_.open();
    auto& table = *equalizer->tableView();
    ASSERT_EQ(table.numberOfRows(0), static_cast<int>(presets.size()));
    const auto cell =
        std::dynamic_pointer_cast<ZKIAudioEqualizerTableViewCell>(equalizer->cellForRow(table, {0, 4}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->label()->text(), presets[4].name);
    EXPECT_EQ(table.tintColor(), OrbelinColors::mainRedColor());

    const struct {
        std::int64_t stored;
        std::vector<int> ticked;
    } cases[] = {
        {2, {2}},
        // Beyond the list, or below it: no row.
        {static_cast<std::int64_t>(presets.size()), {}},
        {-1, {}},
    };
    // With nothing stored the first preset counts as chosen, unlike a stored number outside the
    // list, which ticks no row.
    EXPECT_EQ(sheets_.ticked(*equalizer), std::vector<int>{0}) << "nothing stored";
    // The last row is size - 1, so a stored size is the first number past the end.
    for (const auto& c : cases) {
        ZKUDefaults::setCurrentEQPresent(c.stored);
        EXPECT_EQ(sheets_.ticked(*equalizer), c.ticked) << c.stored;
    }
}

TEST_F(ZKIAudioEqualizerTest, AChoiceIsStoredAppliedAndTickedAndTheSheetStaysOpen) {
    PresetListener chain;
    auto& settings = ZKXAudioSettingsManager::getInstance();
    settings.addListener(&chain);
    auto equalizer = sheets_.open();

    harness().tap("equalizer.tableView.row.0.3");
    EXPECT_EQ(ZKUDefaults::getCurrentEQPresent(), 3);
    EXPECT_EQ(settings.getPreset(), 3);
    EXPECT_EQ(chain.presets, std::vector<int>{3});
    // These are the table's own cells: the tick has to move on the screen itself, with no reload
    // asked for by the test.
    EXPECT_EQ(equalizer->tableView()->cellForRow({0, 0})->accessory(), ui::CellAccessory::None);
    EXPECT_EQ(equalizer->tableView()->cellForRow({0, 3})->accessory(), ui::CellAccessory::Checkmark);

    // The ticked row again: stored and applied again, still ticked.
    harness().tap("equalizer.tableView.row.0.3");
    EXPECT_EQ(chain.presets, (std::vector<int>{3, 3}));
    EXPECT_EQ(sheets_.ticked(*equalizer), std::vector<int>{3});
    // Time enough for a dismissal to finish, had the tap begun one.
    harness().advance(1);
    EXPECT_TRUE(sheets_.sheet->isPresented());
    // The manager is shared and holds a bare pointer to a local object, so the listener has to
    // leave before the test ends.
    settings.removeListener(&chain);
}

TEST_F(ZKIAudioEqualizerTest, TheCompletionRunsOnceTheSheetIsGoneAndNotBefore) {
    int completions = 0;
    sheets_.open([&completions] { ++completions; });
    harness().tap("equalizer.tableView.row.0.1");
    harness().advance(1);
    // A choice made in the sheet is no reason to run the completion.
    EXPECT_EQ(completions, 0);
    harness().tap("equalizer.closeButton");
    EXPECT_EQ(completions, 0) << "still sliding out";
    harness().advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());

    // Opened without one (as the players do), it closes on a tap beside it.
    sheets_.open();
    harness().tapAt({5, 5});
    harness().advance(1);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
    // The first sheet's completion is not run again by the second one's closing.
    EXPECT_EQ(completions, 1);
}

}  // namespace
