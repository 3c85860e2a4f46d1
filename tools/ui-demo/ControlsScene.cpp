/*
 * Builds one screen of input controls whose actions either copy the new state into a label or add
 * an entry to the scene's log. The first text of an echo label is written by hand, so it has to be
 * changed together with the control's starting value. Actions and observers refer to their labels
 * weakly, while the window holds the views. What has no place in the view tree, such as
 * notification tokens, goes into scene.keepAlive to outlast the function.
 */
#include <nlohmann/json.hpp>
#include <string>

#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "kit/PlayerOutputVolume.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/OutputVolume.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/VolumeView.h"
#include "platform/ui/input/Touch.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

// Where the demo's artwork comes from: an address that never resolves, so the artwork shows only
// when the image loader's disk cache holds it (the browser tests put it there).
const char* const kControlsArtworkUrl = "https://artwork.invalid/ui-demo/cover.png";

namespace {

// Returns the label without adding it to a view; the caller has to do that.
std::shared_ptr<ui::Label> note(const std::string& testId, ui::Rect frame, std::string text) {
    auto view = std::make_shared<ui::Label>(frame);
    view->setTestId(testId);
    view->setFont({"OpenSans-Regular", 13});
    view->setTextColor(kInk);
    view->setText(std::move(text));
    return view;
}

// A segmented control that writes each touch it handles into a label: its own overrides run for
// taps on any segment.
class TracingSegmentedControl : public ui::SegmentedControl {
public:
    TracingSegmentedControl(std::vector<std::string> titles, ui::Rect frame, std::shared_ptr<ui::Label> trace)
        : SegmentedControl(std::move(titles), frame), trace_(std::move(trace)) {}

    void touchesBegan(const ui::Touch& touch) override {
        // Recorded before the base class handles the touch, so the step is in the trace ahead of
        // any action sent from there. The call to the base class must stay, or the control would
        // no longer react to taps.
        record("began");
        SegmentedControl::touchesBegan(touch);
    }
    void touchesEnded(const ui::Touch& touch) override {
        record("ended");
        SegmentedControl::touchesEnded(touch);
    }

private:
    // Appends to what the label already shows and never clears it: one tap gives "began ended", a
    // second makes it "began ended began ended". The new string is complete before setText
    // replaces the one that text refers to.
    void record(const char* step) {
        const std::string& text = trace_->text();
        trace_->setText(text.empty() ? step : text + " " + step);
    }
    std::shared_ptr<ui::Label> trace_;
};

}  // namespace

// The input controls, each beside a label that shows what the model holds: a password field
// ("controls.password" -> "controls.passwordEcho", only its length), a search bar, a switch, a
// segmented control whose subclass traces its touches ("controls.segmentTrace"), a slider, the
// volume view, a time picker ("controls.picker" -> "controls.pickerEcho"), an activity ring, a page
// control, the keyboard's state ("controls.keyboard") and a cached artwork ("controls.artwork").
void buildControlsScene(SceneContext& scene) {
    // The frames below are fixed for a screen 375 points wide: the search bar spans all of it, and
    // a row starting at 20 with a width of 335 leaves 20 on the right.
    const auto& window = scene.runtime.window();
    window->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    auto log = scene.log;

    auto password = std::make_shared<ui::TextField>(ui::Rect{20, 28, 200, 36});
    password->setTestId("controls.password");
    password->setSecure(true);
    password->setPlaceholder("Password");
    password->setBackgroundColor(ui::Color::white());
    password->layer().setCornerRadius(6);
    auto passwordEcho = note("controls.passwordEcho", {230, 28, 125, 36}, "0 characters");
    password->addTarget(ui::EditingChanged, [weak = std::weak_ptr(passwordEcho)](ui::Control& sender) {
        // The casts of sender in this scene are unchecked. They hold because each such action is
        // attached to a single control of that type, so don't share one between different
        // controls.
        const auto characters = static_cast<ui::TextField&>(sender).length();
        if (auto echo = weak.lock()) echo->setText(std::to_string(characters) + " characters");
    });
    window->addSubview(password);
    window->addSubview(passwordEcho);

    auto search = std::make_shared<ui::SearchBar>(ui::Rect{0, 72, 375, 44});
    search->setTestId("controls.search");
    search->setPlaceholder("Search stations");
    search->setShowsCancelButton(true);
    search->textDidChange = [log](ui::SearchBar&, const std::string& text) { log->add("search:" + text); };
    search->searchButtonClicked = [log](ui::SearchBar& bar) { log->add("searchClicked:" + bar.text()); };
    search->cancelButtonClicked = [log](ui::SearchBar& bar) {
        // Logged first, so "cancel" comes before any entry that giving up the keyboard focus may
        // cause.
        log->add("cancel");
        bar.resignFirstResponder();
    };
    window->addSubview(search);

    auto toggle = std::make_shared<ui::Switch>(ui::Point{20, 128});
    toggle->setTestId("controls.switch");
    auto toggleEcho = note("controls.switchEcho", {90, 128, 120, 31}, "off");
    toggle->addTarget(ui::ValueChanged, [weak = std::weak_ptr(toggleEcho)](ui::Control& sender) {
        if (auto echo = weak.lock()) echo->setText(static_cast<ui::Switch&>(sender).isOn() ? "on" : "off");
    });
    window->addSubview(toggle);
    window->addSubview(toggleEcho);

    // Made before the control, whose constructor takes it.
    auto trace = note("controls.segmentTrace", {20, 206, 335, 20}, "");
    auto segments = std::make_shared<TracingSegmentedControl>(std::vector<std::string>{"Top", "New", "Near"},
                                                              ui::Rect{20, 170, 335, 29}, trace);
    segments->setTestId("controls.segments");
    // Set before the action is attached, so the starting choice adds no "segment:0" to the log.
    segments->setSelectedSegmentIndex(0);
    segments->addTarget(ui::ValueChanged, [log](ui::Control& sender) {
        log->add("segment:" +
                 std::to_string(static_cast<ui::SegmentedControl&>(sender).selectedSegmentIndex()));
    });
    window->addSubview(segments);
    window->addSubview(trace);

    auto slider = std::make_shared<ui::Slider>(ui::Rect{20, 236, 240, 30});
    slider->setTestId("controls.slider");
    slider->setMinimumTrackTintColor(ui::Color::rgb255(232, 84, 60));
    slider->setValue(0.25f);
    // Matches the value set above, which was set before the action below existed and so could not
    // reach the label through it.
    auto sliderEcho = note("controls.sliderEcho", {270, 236, 85, 30}, "0.25");
    slider->addTarget(ui::ValueChanged, [weak = std::weak_ptr(sliderEcho)](ui::Control& sender) {
        if (auto echo = weak.lock())
            echo->setText(ui::Script::formatNumber(static_cast<ui::Slider&>(sender).value()));
    });
    slider->addTarget(ui::TouchDown, [log](ui::Control&) { log->add("slide:begin"); });
    // Listens to both ways a touch can be lifted, so a drag that ends outside the slider still
    // closes its "slide:begin" with a "slide:end".
    slider->addTarget(ui::TouchUpInside | ui::TouchUpOutside, [log](ui::Control&) { log->add("slide:end"); });
    window->addSubview(slider);
    window->addSubview(sliderEcho);

    // The volume view moves the player core's volume; the label reads it back from there.
    scene.keepAlive.push_back(std::make_shared<kit::PlayerOutputVolume>());
    // Captures nothing and asks the manager at each call, so the same function supplies the
    // label's first text and every later one.
    const auto playerVolume = [] {
        return "volume " + ui::Script::formatNumber(ZKXAudioSettingsManager::getInstance().getVolume());
    };
    auto volume = std::make_shared<ui::VolumeView>(ui::Rect{20, 276, 240, 30});
    volume->setTestId("controls.volume");
    // The slider inside the volume view gets its own identifier, so that it can be addressed apart
    // from the view around it.
    volume->slider().setTestId("controls.volume.slider");
    auto volumeEcho = note("controls.volumeEcho", {270, 276, 85, 30}, playerVolume());
    // The change arrives as a notification rather than a control's action, so its token must be
    // kept. Wrapping it in a shared pointer lets it share the list with objects of other types.
    scene.keepAlive.push_back(std::make_shared<platform::NotificationCenter::Token>(
        platform::NotificationCenter::defaultCenter().addObserver(
            ui::kOutputVolumeDidChangeNotification,
            [weak = std::weak_ptr(volumeEcho), playerVolume](const platform::Notification&) {
                if (auto echo = weak.lock()) echo->setText(playerVolume());
            })));
    window->addSubview(volume);
    window->addSubview(volumeEcho);

    auto picker = std::make_shared<ui::DatePicker>(ui::Rect{20, 316, 140, 36});
    picker->setTestId("controls.picker");
    picker->setTime(6, 0);
    picker->setBackgroundColor(ui::Color::white());
    // The first text has another form than the later ones, which are not padded: choosing 7:05
    // gives "alarm at 7 h 5 min". The label thus also tells whether the picker has been changed.
    auto pickerEcho = note("controls.pickerEcho", {170, 316, 185, 36}, "alarm at 06:00");
    picker->addTarget(ui::ValueChanged, [weak = std::weak_ptr(pickerEcho)](ui::Control& sender) {
        const auto& time = static_cast<ui::DatePicker&>(sender);
        if (auto echo = weak.lock())
            echo->setText("alarm at " + std::to_string(time.hour()) + " h " + std::to_string(time.minute()) +
                          " min");
    });
    window->addSubview(picker);
    window->addSubview(pickerEcho);

    auto spinner = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
    spinner->setTestId("controls.spinner");
    spinner->setCenter({40, 380});
    spinner->startAnimating();
    window->addSubview(spinner);

    auto pages = std::make_shared<ui::PageControl>(ui::Rect{80, 362, 200, 37});
    pages->setTestId("controls.pages");
    // The count comes first so that page 2 is within range when it is set.
    pages->setNumberOfPages(5);
    pages->setCurrentPage(2);
    pages->setPageIndicatorTintColor(ui::Color::rgb255(200, 200, 205));
    pages->setCurrentPageIndicatorTintColor(ui::Color::rgb255(232, 84, 60));
    pages->addTarget(ui::ValueChanged, [log](ui::Control& sender) {
        log->add("page:" + std::to_string(static_cast<ui::PageControl&>(sender).currentPage()));
    });
    window->addSubview(pages);

    auto keyboard = note("controls.keyboard", {20, 410, 335, 20}, "keyboard hidden");
    auto& centre = platform::NotificationCenter::defaultCenter();
    scene.keepAlive.push_back(std::make_shared<platform::NotificationCenter::Token>(centre.addObserver(
        platform::kKeyboardDidShowNotification,
        [weak = std::weak_ptr(keyboard)](const platform::Notification& n) {
            // A notification without a height counts as 0, and the label still changes to the
            // shown state.
            const auto height = n.userInfo.value(platform::kKeyboardHeightUserInfoKey, 0.0);
            if (auto label = weak.lock())
                label->setText("keyboard shown, " + ui::Script::formatNumber(height));
        })));
    scene.keepAlive.push_back(std::make_shared<platform::NotificationCenter::Token>(
        centre.addObserver(platform::kKeyboardDidHideNotification,
                           [weak = std::weak_ptr(keyboard)](const platform::Notification&) {
                               if (auto label = weak.lock()) label->setText("keyboard hidden");
                           })));
    window->addSubview(keyboard);

    auto artwork = std::make_shared<ui::ImageView>();
    artwork->setFrame({20, 440, 120, 120});
    artwork->setTestId("controls.artwork");
    // Fills the square frame and keeps the picture's proportions: one of 240 by 120 stays that
    // size and reaches 60 points past the frame on either side.
    artwork->setContentMode(ui::ContentMode::AspectFill);
    window->addSubview(artwork);
    // The placeholder is handed over with the address, for the case that no cached picture is
    // found.
    platform::ImageLoader::shared()->setImage(artwork, kControlsArtworkUrl,
                                              ui::ImageCatalog::named("artwork_placeholder"));
}

}  // namespace uidemo
