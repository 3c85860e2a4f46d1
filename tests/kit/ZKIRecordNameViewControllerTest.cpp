/*
 * Drives the record naming screen through its two buttons, advancing the harness by the sheet's
 * animation time to show and close it. One controller is shown twice, in a new sheet each round.
 * Each round therefore also checks that the answer of the one before is gone.
 */
#include <gtest/gtest.h>

#include "kit/FormSheetPresets.h"
#include "kit/ZKIRecordNameViewController.h"
#include "platform/ui/test/Harness.h"

namespace {

TEST(ZKIRecordNameViewController, EachButtonSetsWhetherTheRecordingWasDeletedAndClosesTheSheet) {
    ui::test::Harness h;
    struct Case {
        const char* button;
        bool deleted;
    };
    // Delete goes first: it leaves wasDeleted true, so the false expected before the second
    // round's tap proves that showing the screen again resets it.
    const Case cases[] = {{"recordName.delete", true}, {"recordName.setName", false}};
    auto screen = std::make_shared<ZKIRecordNameViewController>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto sheet = FormSheetPresets::createSheetFromViewController(screen, {300, 180});
        bool dismissed = false;
        sheet->didDismissHandler = [&](ui::FormSheet&) { dismissed = true; };
        sheet->present(nullptr, true);
        h.advance(ui::FormSheet::kAnimationDuration);
        // Titled, and cleared, each time it shows.
        EXPECT_EQ(screen->setName()->title(), "Set Record Name");
        EXPECT_EQ(screen->deleteButton()->title(), "Delete Record");
        EXPECT_FALSE(screen->wasDeleted());
        EXPECT_EQ(screen->setName()->titleLabel().font().family, "Quicksand-Regular");

        h.type("recordName.radioNameTextField", "Morning show");
        h.tap(c.button);
        // The answer is already set at the tap, before the closing animation has run.
        EXPECT_EQ(screen->wasDeleted(), c.deleted);
        h.advance(ui::FormSheet::kAnimationDuration);
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(screen->radioNameTextField()->text(), "Morning show");
    }
}

}  // namespace
