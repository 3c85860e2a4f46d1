#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

void buildGalleryScene(SceneContext& scene) {
    const auto& window = scene.harness.window();
    window->setBackgroundColor(ui::Color::white());

    const std::pair<const char*, ui::Font> titles[] = {{"Quicksand-Bold", {"Quicksand-Bold", 22}},
                                                       {"Quicksand-Regular", {"Quicksand-Regular", 17}},
                                                       {"Quicksand-Light", {"Quicksand-Light", 17}},
                                                       {"OpenSans-Regular", {"OpenSans-Regular", 15}}};
    double y = 30;
    for (const auto& [name, font] : titles) {
        auto label = std::make_shared<ui::Label>(ui::Rect{20, y, 335, 30});
        label->setTestId(std::string("gallery.") + name);
        label->setFont(font);
        label->setText(std::string(name) + ": Welcome aboard");
        label->setTextColor(ui::Color::rgb255(51, 51, 51));
        window->addSubview(label);
        y += 36;
    }

    // Icons by name; the last two names are not images of ours and show nothing.
    const char* icons[] = {"global_player_play",
                           "global_player_pause",
                           "favorite",
                           "search",
                           "artwork_placeholder",
                           "nosuch",
                           "../x"};
    double x = 20;
    int index = 0;
    for (const char* name : icons) {
        auto image = std::make_shared<ui::ImageView>(ui::ImageCatalog::named(name));
        image->setFrame({x, y + 20, 40, 40});
        image->setContentMode(ui::ContentMode::AspectFit);
        image->setTestId("gallery.icon." + std::to_string(index++));
        window->addSubview(image);
        x += 48;
    }
}

}  // namespace uidemo
