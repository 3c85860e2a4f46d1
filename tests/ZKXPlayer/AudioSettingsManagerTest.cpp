/*
 * Checks how the settings manager stores volume and preset, passes changes to its listeners and
 * brings the preset back in a new instance, along with the mixer and equalizer units that follow
 * it. A setter reaches the listeners before it returns, so the tests look at recorded calls or at
 * a unit's state right after it. Every test of the manager works on a scoped instance. One further
 * test covers how audio unit errors are put into text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ZKXPlayer/AudioGraph/ZKXAudioUnitError.h"
#include "ZKXPlayer/AudioGraph/ZKXIPodEQAU.h"
#include "ZKXPlayer/AudioGraph/ZKXMixerAU.h"
#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "platform/storage/SettingsStore.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/ZKXPlayer/GraphTestSupport.h"

namespace {

using zkxtest::ScopedConsoleCapture;

// Writes each notification down as name, event number and value, such as "a 0 0.500000" for a
// volume.
class RecordingListener : public ZKXAudioSettingsManagerInterface {
public:
    RecordingListener(std::string name, std::vector<std::string>& calls)
        : name_(std::move(name)), calls_(calls) {}
    // The event decides what value points to: a float for the volume, and an int16_t for
    // everything else here. A bypass event carries a single byte, so it must not be sent to this
    // listener.
    void settingsChanged(int event, const void* value) noexcept override {
        std::string text = event == kEventVolume ? std::to_string(*static_cast<const float*>(value))
                                                 : std::to_string(*static_cast<const int16_t*>(value));
        calls_.push_back(name_ + " " + std::to_string(event) + " " + text);
    }

private:
    std::string name_;
    // Listeners of one test share this list, which is how the order between them becomes visible.
    // It has to outlive them.
    std::vector<std::string>& calls_;
};

TEST(AudioSettingsManager, StartsAtVolume07WithTheFlatPreset) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting scoped;
    auto& settings = ZKXAudioSettingsManager::getInstance();
    EXPECT_EQ(&settings, &scoped.instance());
    EXPECT_FLOAT_EQ(settings.getVolume(), 0.7f);
    EXPECT_EQ(settings.getPreset(), 0);
    ASSERT_GE(settings.getPresets().size(), 10u);
    EXPECT_EQ(settings.getPresets()[0].name, "Flat");
    // A preset's number equals its position, so the index given to setPreset also identifies the
    // entry.
    for (size_t i = 0; i < settings.getPresets().size(); ++i)
        EXPECT_EQ(settings.getPresets()[i].number, int(i));
}

TEST(AudioSettingsManager, TellsEveryListenerInOrderUntilRemoved) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting scoped;
    auto& settings = scoped.instance();
    std::vector<std::string> calls;
    RecordingListener a("a", calls);
    RecordingListener b("b", calls);
    settings.addListener(&a);
    settings.addListener(&b);
    // Registering a again is not merged with the first entry: each change now calls a, b and a.
    settings.addListener(&a);
    settings.setVolume(0.5f);
    settings.setPreset(3);
    settings.removeListener(&a);  // the first occurrence only
    // The entry of a that is left stands behind b, so the order is now b, a.
    settings.setVolume(0.25f);
    settings.removeListener(&a);
    settings.removeListener(&a);  // absent: nothing
    settings.setPreset(70000);    // stored as 16 bits
    settings.removeListener(&b);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a 0 0.500000", "b 0 0.500000", "a 0 0.500000", "a 1 3", "b 1 3",
                                        "a 1 3", "b 0 0.250000", "a 0 0.250000", "b 1 4464"}));
    // 70000 - 65536 = 4464, and the getter gives the same narrowed value that the listener was
    // told.
    EXPECT_EQ(settings.getPreset(), 4464);
}

TEST(AudioSettingsManager, RefusesAVolumeOutsideZeroToOne) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting scoped;
    auto& settings = scoped.instance();
    // Follows the settings as a listener, so the loop can check that a refused volume does not
    // reach the unit either.
    ZKXMixerAU mixer(settings);
    struct Case {
        float volume;
        bool accepted;
    };
    // NaN compares false with both bounds, so a check written as "below 0 or above 1" would let it
    // through; this case guards against that.
    const Case cases[] = {
        {0.0f, true},
        {1.0f, true},
        {0.35f, true},
        {-0.01f, false},
        {1.01f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        // Sets a known value before the capture begins: a refused volume must leave exactly this
        // 0.5 behind, and the capture sees only the call under test.
        settings.setVolume(0.5f);
        ScopedConsoleCapture console;
        settings.setVolume(c.volume);
        const float expected = c.accepted ? c.volume : 0.5f;
        EXPECT_EQ(settings.getVolume(), expected);
        EXPECT_EQ(mixer.volume(), expected);
        EXPECT_EQ(console.lines(), c.accepted
                                       ? std::vector<std::string>{}
                                       : std::vector<std::string>{"Error: Unable to set volume ('parm')"});
    }
}

TEST(AudioSettingsManager, AnswersPresetsInsideTheTableOnly) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting scoped;
    auto& settings = scoped.instance();
    const int count = static_cast<int>(settings.getPresets().size());
    EXPECT_EQ(settings.getPresetAtIndex(-1), nullptr);
    // count is one past the last entry, so this and -1 are the nearest indexes on either side of
    // the table.
    EXPECT_EQ(settings.getPresetAtIndex(count), nullptr);
    ASSERT_NE(settings.getPresetAtIndex(0), nullptr);
    EXPECT_EQ(settings.getPresetAtIndex(0)->name, "Flat");
    EXPECT_EQ(settings.getPresetAtIndex(count - 1)->number, count - 1);
}

TEST(AudioSettingsManager, ANewChainTakesTheStoredVolumeAndPresetAndLaterChangesAtOnce) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting scoped;
    auto& settings = scoped.instance();
    settings.setVolume(0.3f);
    settings.setPreset(2);
    {
        // Both units are built after the setters ran, so no notification can have told them; they
        // must read the stored values while they are constructed.
        ZKXMixerAU mixer(settings);
        ZKXIPodEQAU equalizer(settings);
        EXPECT_FLOAT_EQ(mixer.volume(), 0.3f);
        EXPECT_EQ(equalizer.presentPreset(), 2);

        settings.setVolume(0.9f);
        settings.setPreset(5);
        EXPECT_FLOAT_EQ(mixer.volume(), 0.9f);
        EXPECT_EQ(equalizer.presentPreset(), 5);

        // An index outside the table sets nothing.
        ScopedConsoleCapture console;
        // The equalizer drops both indexes without a console line and stays at 5. The manager
        // itself keeps the last one, which the equalizer built at the end of this test then meets.
        settings.setPreset(-1);
        settings.setPreset(static_cast<int>(settings.getPresets().size()));
        EXPECT_EQ(equalizer.presentPreset(), 5);
        EXPECT_EQ(console.lines(), std::vector<std::string>{});
    }
    // The units left the listeners when they went.
    std::vector<std::string> calls;
    RecordingListener only("only", calls);
    settings.addListener(&only);
    // If a unit were still registered, this call would run into a destroyed object.
    settings.setVolume(0.4f);
    settings.removeListener(&only);
    EXPECT_EQ(calls, std::vector<std::string>{"only 0 0.400000"});

    // A chain built with an index outside the table starts flat.
    ZKXIPodEQAU equalizer(settings);
    // The manager still holds the index equal to the table's size, so the new equalizer takes no
    // preset and answers -1.
    EXPECT_EQ(equalizer.presentPreset(), -1);
}

TEST(AudioSettingsManager, TheEqualiserAnswersBypass) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting scoped;
    ZKXIPodEQAU equalizer(scoped.instance());
    ScopedConsoleCapture console;
    const uint8_t on = 1;
    const uint8_t off = 0;
    // Calls the unit's listener method directly rather than through a setter of the manager. The
    // value is passed as a pointer to one byte.
    equalizer.settingsChanged(ZKXAudioSettingsManagerInterface::kEventBypass, &on);
    EXPECT_TRUE(equalizer.isBypassed());
    equalizer.settingsChanged(ZKXAudioSettingsManagerInterface::kEventBypass, &off);
    EXPECT_FALSE(equalizer.isBypassed());
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"BYPASS: 1", "BYPASS: 0"}));

    // Only an effect has a bypass.
    ZKXMixerAU mixer(scoped.instance());
    ScopedConsoleCapture again;
    // The request is printed before the property is set, so the BYPASS line appears even though
    // the mixer then reports an error.
    EXPECT_NE(mixer.setBypass(1), platform::audio::kNoError);
    EXPECT_EQ(again.lines(),
              (std::vector<std::string>{"BYPASS: 1", "Error: AudioUnitSetProperty failed ('prop')"}));
}

TEST(AudioUnitError, ShowsTheStatusAsTextWhenPrintable) {
    struct Case {
        platform::audio::Status status;
        std::string text;
    };
    // Four printable bytes are shown as quoted text. 0x41424300 is A, B, C and a zero byte, and
    // that one unprintable byte turns the whole status into the decimal 1094861568.
    const Case cases[] = {
        {platform::audio::kFormatNotSupported, "'fmt?'"},
        {platform::audio::fourCharCode("abcd"), "'abcd'"},
        {-50, "-50"},
        {1, "1"},
        {0x41424300, "1094861568"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZKXAudioUnitError::statusText(c.status), c.text);
}

}  // namespace

namespace {

TEST(AudioSettingsManager, KeepsThePresetInTheSettingsStore) {
    // Declared ahead of the managers, so it is still in place when they are destroyed.
    platform::ScopedSettingsForTesting store;
    const auto stored = ZKXAudioSettingsManager::Persistence::StoredPreset;
    {
        // The inner block ends this manager's life, so the next one cannot take the preset from
        // memory.
        ZKXAudioSettingsManager::ScopedInstanceForTesting first(
            std::make_shared<ZKXAudioSettingsManager>(stored));
        EXPECT_EQ(first.instance().getPreset(), 0);
        first.instance().setPreset(4);
        // The key is written by setPreset itself; the store already holds 4 while the manager is
        // alive.
        EXPECT_EQ(platform::SettingsStore::standard().integerForKey("kCurrentEQPresent"), 4);
    }
    // As after a relaunch: the chosen preset is used again at the next start.
    ZKXAudioSettingsManager::ScopedInstanceForTesting second(
        std::make_shared<ZKXAudioSettingsManager>(stored));
    EXPECT_EQ(second.instance().getPreset(), 4);
    ZKXIPodEQAU equalizer(second.instance());
    EXPECT_EQ(equalizer.presentPreset(), 4);
}

}  // namespace
