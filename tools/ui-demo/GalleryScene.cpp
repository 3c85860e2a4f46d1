/*
 * Lays out one screen of fixed-position sections in the scene's window: a bar, font samples,
 * icons, controls and a box that fades. The tap button, the text field and the fade button each
 * have a handler that changes another view, held only weakly, so a change in the status, echo or
 * box shows that the event reached its handler. Nothing here goes to the scene's log; the views
 * themselves carry the results, found by their test ids.
 */
#include <string>

#include "platform/ui/app/Device.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

const ui::Color kMuted = ui::Color::rgb255(128, 128, 136);
const ui::Color kAccent = ui::Color::rgb255(232, 84, 60);
const ui::Color kBar = ui::Color::rgb255(36, 40, 62);

// The frame is relative to the view the label is later added to. The font is taken by value, so
// moving it here leaves a caller's own copy, such as an entry of the fonts table, intact.
std::shared_ptr<ui::Label> label(const std::string& testId, ui::Rect frame, std::string text, ui::Font font,
                                 ui::Color colour) {
    auto view = std::make_shared<ui::Label>(frame);
    view->setTestId(testId);
    view->setFont(std::move(font));
    view->setText(std::move(text));
    view->setTextColor(colour);
    return view;
}

// A small grey title above a group, in capitals.
std::shared_ptr<ui::Label> sectionTitle(const std::string& testId, double y, const char* text) {
    return label(testId, {20, y, 335, 18}, text, {"OpenSans-Semibold", 12}, kMuted);
}

std::shared_ptr<ui::Button> roundButton(const char* testId, const char* title, ui::Rect frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTestId(testId);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->titleLabel().setFont({"Quicksand-Bold", 15});
    button->setBackgroundColor(kAccent);
    // Half the height gives fully round ends: a 36-point button gets a radius of 18. It is worked
    // out once, so code that later changes the height must set it again.
    button->layer().setCornerRadius(frame.size.height / 2);
    return button;
}

}  // namespace

// The platform's showcase, and what the browser tests drive: a title bar below the status bar, the
// application's fonts and a line of Chinese, Japanese and Korean ("gallery.cjk"), icons by name (two names
// that are not images of ours show nothing), a button that counts taps
// ("gallery.button" -> "gallery.status"), a text field whose text the model echoes
// ("gallery.field" -> "gallery.echo"), a label holding markup that must show as text, and a box
// that fades over 0.3 s ("gallery.fade" -> "gallery.box").
void buildGalleryScene(SceneContext& scene) {
    const auto& window = scene.runtime.window();
    window->setBackgroundColor(ui::Color::rgb255(244, 244, 247));

    const double width = window->bounds().size.width;
    // The bar ends at the status bar's height plus 44, while the first section title sits at a
    // fixed 76, so the two stay apart only while the status bar is at most 32 points high.
    auto bar = std::make_shared<ui::View>(ui::Rect{0, ui::Device::kStatusBarHeight, width, 44});
    bar->setTestId("gallery.bar");
    bar->setBackgroundColor(kBar);
    bar->setAutoresizingMask(ui::FlexibleWidth);
    // Starts at 0, 0 because it is placed inside the bar, not in the window.
    auto title =
        label("gallery.title", {0, 0, width, 44}, "Gallery", {"Quicksand-Bold", 18}, ui::Color::white());
    title->setAlignment(ui::TextAlignment::Center);
    title->setAutoresizingMask(ui::FlexibleWidth);
    bar->addSubview(title);
    window->addSubview(bar);

    window->addSubview(sectionTitle("gallery.fontsTitle", 76, "FONTS"));
    const std::pair<const char*, ui::Font> fonts[] = {{"Quicksand-Bold", {"Quicksand-Bold", 20}},
                                                      {"Quicksand-Regular", {"Quicksand-Regular", 17}},
                                                      {"Quicksand-Light", {"Quicksand-Light", 17}},
                                                      {"OpenSans-Regular", {"OpenSans-Regular", 15}}};
    // Four samples 30 points apart take y = 96, 126, 156 and 186, which leaves 216 for the line
    // after the loop. That line ends at 244, just above the icons title at 252, so one more font
    // would run into the icons.
    double y = 96;
    for (const auto& [name, font] : fonts) {
        window->addSubview(label(std::string("gallery.") + name, {20, y, 335, 28},
                                 std::string(name) + ": Welcome aboard", font, kInk));
        y += 30;
    }
    window->addSubview(
        label("gallery.cjk", {20, y, 335, 28}, "中文 日本語 한국어", {"OpenSans-Regular", 17}, kInk));

    window->addSubview(sectionTitle("gallery.iconsTitle", 252, "ICONS"));
    const char* icons[] = {"global_player_play",
                           "global_player_pause",
                           "favorite",
                           "search",
                           "artwork_placeholder",
                           "nosuch",
                           "../x"};
    // Icons are 40 wide with a gap of 8, so the seventh starts at 20 + 6 * 48 = 308 and ends at
    // 348. Test ids count from 0 in array order: the two unknown names are gallery.icon.5 and
    // gallery.icon.6, and inserting a name earlier renumbers them.
    double x = 20;
    int index = 0;
    for (const char* name : icons) {
        auto image = std::make_shared<ui::ImageView>(ui::ImageCatalog::named(name));
        image->setFrame({x, 274, 40, 40});
        image->setContentMode(ui::ContentMode::AspectFit);
        image->setTestId("gallery.icon." + std::to_string(index++));
        window->addSubview(image);
        x += 48;
    }

    window->addSubview(sectionTitle("gallery.controlsTitle", 330, "CONTROLS"));
    auto status =
        label("gallery.status", {150, 350, 205, 36}, "Not tapped yet", {"OpenSans-Regular", 15}, kInk);
    window->addSubview(status);
    auto button = roundButton("gallery.button", "Tap me", {20, 350, 116, 36});
    // The count outlives this function because the handler shares its ownership. A tap is counted
    // before the label is looked up, so it counts even when the label is gone. The first tap gives
    // "Tapped 1 time", the second "Tapped 2 times".
    auto taps = std::make_shared<int>(0);
    button->addTarget(ui::TouchUpInside, [weakStatus = std::weak_ptr<ui::Label>(status), taps](ui::Control&) {
        ++*taps;
        if (auto status = weakStatus.lock())
            status->setText("Tapped " + std::to_string(*taps) + (*taps == 1 ? " time" : " times"));
    });
    window->addSubview(button);

    auto field = std::make_shared<ui::TextField>(ui::Rect{20, 398, 335, 40});
    field->setTestId("gallery.field");
    field->setPlaceholder("Type a station name");
    field->setFont({"OpenSans-Regular", 16});
    field->setBackgroundColor(ui::Color::white());
    field->layer().setCornerRadius(8);
    field->layer().setBorderWidth(1);
    field->layer().setBorderColor(ui::Color::rgb255(210, 210, 218));
    auto echo =
        label("gallery.echo", {20, 442, 335, 22}, "Nothing typed yet", {"OpenSans-Regular", 13}, kMuted);
    // The cast relies on this handler being added to a text field only. Reading the text from the
    // sender also avoids capturing the field in its own handler, which would keep it alive in a
    // cycle.
    field->addTarget(ui::EditingChanged, [weakEcho = std::weak_ptr<ui::Label>(echo)](ui::Control& sender) {
        if (auto echo = weakEcho.lock())
            echo->setText("Model text: " + static_cast<ui::TextField&>(sender).text());
    });
    window->addSubview(field);
    window->addSubview(echo);

    auto markup = label("gallery.markup", {20, 470, 335, 22}, "<img src=x onerror=alert(1)>",
                        {"OpenSans-Regular", 13}, kInk);
    window->addSubview(markup);

    window->addSubview(sectionTitle("gallery.animationTitle", 506, "ANIMATION"));
    auto box = std::make_shared<ui::View>(ui::Rect{20, 528, 96, 96});
    box->setTestId("gallery.box");
    box->setBackgroundColor(ui::Color::rgb255(64, 120, 220));
    box->layer().setCornerRadius(16);
    window->addSubview(box);
    auto fade = roundButton("gallery.fade", "Fade", {150, 558, 116, 36});
    fade->addTarget(ui::TouchUpInside, [weakBox = std::weak_ptr<ui::View>(box)](ui::Control&) {
        auto box = weakBox.lock();
        if (!box) return;
        // Chooses the opposite end from where the box is now: at 1.0 a tap goes to 0.2, and at 0.2
        // the next goes back to 1.0.
        const double target = box->alpha() > 0.5 ? 0.2 : 1.0;
        // The block refers to the locals box and target, so it has to run before animate returns;
        // to run it later, capture them by value.
        ui::animate(0.3, [&] { box->setAlpha(target); });
    });
    window->addSubview(fade);
}

}  // namespace uidemo
