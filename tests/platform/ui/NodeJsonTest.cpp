/*
 * Pins down the JSON that describes views, layers and windows. Each test sets properties on live
 * views, asks for the node and compares it, or the part under test, with literal JSON. Short keys
 * are part of what is checked, and so is absence: a blur, a layer or a shadow that draws nothing
 * has no key at all. One test also watches the change counter, which must stand still when a
 * setter receives what is already there.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NodeJson.h"

namespace {

using nlohmann::json;
using ui::Rect;

TEST(UiNodeJson, AButtonCarriesItsGeometryLayerTextImageAndState) {
    ui::test::Harness h;
    auto button = std::make_shared<ui::Button>(Rect{304, 8, 30, 30});
    button->setTestId("miniPlayer.favButton");
    button->setAlpha(0.7);
    button->setTitle("Fav");
    button->titleLabel().setFont({"Quicksand-Bold", 17});
    button->setImage(ui::Image::named("global_player_fav_selected", {30, 30}).tinted(ui::Color::white()));
    button->setEnabled(false);
    auto& layer = button->layer();
    layer.setCornerRadius(4);
    layer.setBorderWidth(1);
    layer.setBorderColor(ui::Color::white());
    // Written as one array: x offset, y offset, radius, opacity, colour. Colours are hex with
    // alpha last, so 128 in each channel and full alpha give #808080FF.
    layer.setShadow(
        {.color = ui::Color::rgb255(128, 128, 128), .opacity = 0.5, .radius = 3, .offset = {0, 2}});
    // Only the corners and radii of the mask reach the JSON; its rect, here the button's whole
    // bounds, is not written.
    layer.setMask(ui::RoundedRect{.rect = button->bounds(), .corners = 3, .radii = {5, 5}});
    // The z position is written as "z" beside "tf", not inside it. The z rotation is not set here
    // and still appears, as "rz":0.
    layer.setTransform({.scale = 1, .rotateY = 3.14159, .m34 = -0.002, .zPosition = 100});
    h.window()->addSubview(button);

    json node = ui::nodeJson(*button);
    // The id is dropped so that the comparison does not depend on which one this button was given.
    // All other keys must match exactly, and an extra key fails the test too.
    node.erase("id");
    EXPECT_EQ(node, json::parse(R"({
        "t":"Button","n":"miniPlayer.favButton","f":[304,8,30,30],"a":0.7,"hid":false,
        "bg":"#00000000","clip":false,"ui":true,
        "l":{"cr":4,"bw":1,"bc":"#FFFFFFFF","sh":[0,2,3,0.5,"#808080FF"],"mask":{"c":3,"r":[5,5]},
             "tf":{"s":1,"ry":3.14159,"rz":0,"m34":-0.002},"z":100},
        "tx":{"s":"Fav","font":"Quicksand-Bold","size":17,"c":"#FFFFFFFF","al":"center","lines":1},
        "img":{"src":"named","name":"global_player_fav_selected","w":30,"h":30,"mode":"fill",
               "mirror":false,"tint":"#FFFFFFFF","tpl":false},
        "st":{"en":false,"sel":false,"hl":false},
        "c":[]})"));
}

TEST(UiNodeJson, AnImageViewTellsItsBlurOnlyWhenItHasOne) {
    ui::test::Harness h;
    auto artwork = std::make_shared<ui::ImageView>(ui::Image::named("artwork"));
    h.window()->addSubview(artwork);
    EXPECT_FALSE(ui::nodeJson(*artwork)["img"].contains("blur"));
    artwork->setBlurRadius(20);
    EXPECT_EQ(ui::nodeJson(*artwork)["img"]["blur"], 20);
    // A negative radius is stored as 0, and 0 counts as no blur, so the key disappears again.
    artwork->setBlurRadius(-3);
    EXPECT_EQ(artwork->blurRadius(), 0);
    EXPECT_FALSE(ui::nodeJson(*artwork)["img"].contains("blur"));
}

TEST(UiNodeJson, ALayerDescribesItsSublayersGradientAndShapes) {
    ui::test::Harness h;
    auto view = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
    auto& layer = view->layer();
    // The shadow leaves radius and colour unset, and the expected JSON shows their defaults, 3 and
    // opaque black. The fill's alpha of 0.5 becomes 0.5 x 255 = 127.5, rounded to 128, or 80 in
    // hex.
    layer.setSublayers({ui::Sublayer{.frame = {12, 12, 210, 110},
                                     .borderWidth = 1,
                                     .borderColor = ui::Color::white(),
                                     .cornerRadius = 4,
                                     .backgroundColor = {0, 0, 0, 0.5},
                                     .shadow = {.opacity = 0.5, .offset = {0, 0}}}});
    // Both circles share one centre, so p0 equals p1 and the radii run from 0 to 568. The stop
    // alphas 0.3 and 0.8 become 77 and 204, or 4D and CC.
    auto dim = ui::Gradient::radial({160, 284}, 568, {{0, {0, 0, 0, 0.3}}, {1, {0, 0, 0, 0.8}}});
    // Fills the second place of "ext"; the first, for the side before the start, stays false.
    dim.extendsAfterEnd = true;
    layer.setGradient(dim);
    auto disc = ui::Shape::ellipseIn({4, 3, 24, 24});
    disc.fillGradient =
        ui::Gradient::linear({16, 3}, {16, 27}, {{0, ui::Color::white()}, {1, ui::Color::black()}});
    disc.lineWidth = 2;
    disc.strokeColor = ui::Color::white();
    disc.shadow = ui::Shadow{.opacity = 1, .radius = 3, .offset = {0, 1}};
    auto triangle = ui::Shape::polygon({{0, 0}, {10, 0}, {5, 8.5}});
    triangle.fillColor = ui::Color::white();
    // A shadow without opacity casts nothing.
    triangle.shadow = ui::Shadow{.opacity = 0};
    // The "draw" array keeps this order, the disc before the triangle.
    layer.setShapes({disc, triangle});

    EXPECT_EQ(ui::nodeJson(*view)["l"], json::parse(R"({
        "sub":[{"f":[12,12,210,110],"bw":1,"bc":"#FFFFFFFF","cr":4,"bg":"#00000080","sh":[0,0,3,0.5,"#000000FF"]}],
        "gr":{"k":"radial","p0":[160,284],"p1":[160,284],"r0":0,"r1":568,"ext":[false,true],
              "s":[[0,"#0000004D"],[1,"#000000CC"]]},
        "draw":[{"ell":[4,3,24,24],
                 "fillGr":{"k":"linear","p0":[16,3],"p1":[16,27],"ext":[false,false],
                           "s":[[0,"#FFFFFFFF"],[1,"#000000FF"]]},
                 "lw":2,"sc":"#FFFFFFFF","sh":[0,1,3,1,"#000000FF"]},
                {"poly":[[0,0],[10,0],[5,8.5]],"fill":"#FFFFFFFF"}]})"));

    // Setting what the layer already draws changes nothing the renderer must send again.
    const auto generation = ui::View::changeGeneration();
    layer.setGradient(dim);
    layer.setShapes({disc, triangle});
    EXPECT_EQ(ui::View::changeGeneration(), generation);
    layer.setGradient(std::nullopt);
    layer.setShapes({});
    layer.setSublayers({});
    // With gradient, shapes and sublayers all cleared, the whole "l" object goes, not just its
    // entries.
    EXPECT_FALSE(ui::nodeJson(*view).contains("l"));
}

TEST(UiNodeJson, HiddenViewsLeaveOutTheirChildrenAndWindowsGoBackToFront) {
    ui::test::Harness h;
    auto panel = std::make_shared<ui::View>(Rect{0, 0, 100, 100});
    auto label = std::make_shared<ui::ScrollingLabel>(Rect{0, 0, 100, 20});
    label->setText("Song One - Artist One");
    panel->addSubview(label);
    h.window()->addSubview(panel);
    EXPECT_EQ(ui::nodeJson(*panel)["c"][0]["tx"]["marquee"], true);
    EXPECT_EQ(ui::nodeJson(*panel)["c"][0]["t"], "ScrollingLabel");
    panel->setHidden(true);
    // The "c" key stays, as an empty array, so a reader can rely on finding it.
    EXPECT_EQ(ui::nodeJson(*panel)["c"], json::array());

    auto alerts = std::make_shared<ui::Window>(Rect{0, 0, 375, 667}, ui::Window::Level::Alert);
    alerts->makeKeyAndVisible();
    const json windows = ui::windowsJson()["windows"];
    // Stops the test here on a wrong count, because indexing a const json array past its end is
    // undefined.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]["id"], h.window()->id());
    // Making the alert window key took that role from the harness window, which still comes first
    // because its level is lower.
    EXPECT_EQ(windows[0]["key"], false);
    EXPECT_EQ(windows[1]["level"], 2);
    EXPECT_EQ(windows[1]["key"], true);
    EXPECT_EQ(windows[1]["root"]["t"], "Window");
}

}  // namespace
