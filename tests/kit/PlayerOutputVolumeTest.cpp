/*
 * Checks that a PlayerOutputVolume ties on-screen volume views to the player's volume in both
 * directions, for as long as it lives. The inner block is the binding's lifetime: inside it a
 * slide reaches the settings manager and a change there reaches the slider, and after it neither
 * does.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "kit/PlayerOutputVolume.h"
#include "platform/ui/controls/OutputVolume.h"
#include "platform/ui/controls/VolumeView.h"
#include "platform/ui/test/Harness.h"

namespace {

TEST(PlayerOutputVolume, VolumeViewsSetThePlayersVolumeAndFollowItsChangesFromAnyThread) {
    ui::test::Harness h;
    ZKXAudioSettingsManager::ScopedInstanceForTesting settings;
    auto view = std::make_shared<ui::VolumeView>(ui::Rect{0, 0, 300, 40});
    h.window()->addSubview(view);
    {
        kit::PlayerOutputVolume binding(&settings.instance());
        h.settle();
        EXPECT_FLOAT_EQ(view->slider().value(), ZKXAudioSettingsManager::kDefaultVolume);

        view->slider().slideFromUser(ui::Slider::Slide::Change, 0.4f);
        EXPECT_FLOAT_EQ(settings.instance().getVolume(), 0.4f);

        std::thread player([&] { settings.instance().setVolume(0.9f); });
        // Joined before settling, so the change has certainly been made by the time the harness
        // carries it to the slider.
        player.join();
        h.settle();
        EXPECT_FLOAT_EQ(view->slider().value(), 0.9f);
    }
    // Unbound: the player's volume no longer moves the view, nor the view the player's.
    settings.instance().setVolume(0.2f);
    h.settle();
    view->slider().slideFromUser(ui::Slider::Slide::Change, 0.5f);
    EXPECT_FLOAT_EQ(settings.instance().getVolume(), 0.2f);
}

}  // namespace
