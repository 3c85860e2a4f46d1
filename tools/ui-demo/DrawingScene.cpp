#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

std::shared_ptr<ui::View> tile(ui::View& root, const char* testId, ui::Rect frame) {
    auto view = std::make_shared<ui::View>(frame);
    view->setTestId(testId);
    root.addSubview(view);
    return view;
}

}  // namespace

void buildDrawingScene(SceneContext& scene) {
    const auto& window = scene.runtime.window();
    auto root = std::make_shared<ui::View>(window->bounds());
    root->setTestId("root");
    root->setBackgroundColor(ui::Color::rgb255(235, 235, 240));
    window->addSubview(root);

    // A dim that darkens towards its edges, over a label to see it through.
    auto label = std::make_shared<ui::Label>(ui::Rect{20, 40, 335, 40});
    label->setText("Drawn by the page");
    label->setFont({"System-Bold", 24});
    root->addSubview(label);
    auto radial = tile(*root, "drawing.radial", {20, 30, 335, 150});
    auto dim =
        ui::Gradient::radial({168, 75}, 335, {{0, ui::Color{0, 0, 0, 0.3}}, {1, ui::Color{0, 0, 0, 0.8}}});
    dim.extendsAfterEnd = true;
    radial->layer().setGradient(dim);

    // A band from blue to orange that stops at its ends.
    auto linear = tile(*root, "drawing.linear", {20, 200, 335, 60});
    linear->layer().setGradient(ui::Gradient::linear(
        {60, 0}, {275, 0}, {{0, ui::Color::rgb255(0, 122, 255)}, {1, ui::Color::rgb255(255, 149, 0)}}));

    // A round button: a disc shading from grey to black, a white ring with a soft shadow, and a plus
    // with a hard one.
    auto shapes = tile(*root, "drawing.shapes", {20, 290, 96, 96});
    auto disc = ui::Shape::ellipseIn({12, 9, 72, 72});
    disc.fillGradient = ui::Gradient::linear(
        {48, 9}, {48, 81}, {{0, ui::Color{0.21, 0.21, 0.21, 0.9}}, {1, ui::Color{0.03, 0.03, 0.03, 0.9}}});
    auto ring = ui::Shape::ellipseIn({12, 9, 72, 72});
    ring.lineWidth = 6;
    ring.strokeColor = ui::Color::white();
    ring.shadow = ui::Shadow{.opacity = 1, .radius = 9, .offset = {0, 3}};
    auto plus = ui::Shape::polygon({{43, 27},
                                    {53, 27},
                                    {53, 40},
                                    {66, 40},
                                    {66, 50},
                                    {53, 50},
                                    {53, 63},
                                    {43, 63},
                                    {43, 50},
                                    {30, 50},
                                    {30, 40},
                                    {43, 40}});
    plus.fillColor = ui::Color::white();
    plus.shadow = ui::Shadow{.opacity = 1, .radius = 0, .offset = {0, 3}};
    shapes->layer().setShapes({disc, ring, plus});

    // A dark, rounded, white-edged backdrop with a shadow, inset 12 points into its view.
    auto outline = tile(*root, "drawing.outline", {140, 290, 215, 120});
    outline->layer().setSublayers({ui::Sublayer{.frame = outline->bounds().inset({12, 12, 12, 12}),
                                                .borderWidth = 1,
                                                .borderColor = ui::Color::white(),
                                                .cornerRadius = 4,
                                                .backgroundColor = ui::Color{0, 0, 0, 0.5},
                                                .shadow = {.opacity = 0.5, .offset = {0, 0}}}});
}

}  // namespace uidemo
