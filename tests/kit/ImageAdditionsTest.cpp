// The image additions (mirror, resize, tint) and the snapshot: descriptions the renderer draws. The
// pixels of a tinted image are checked in the browser (tests/e2e/viewkit.test.mjs).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kit/Color.h"
#include "kit/Snapshot.h"
#include "kit/Transformations.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NodeJson.h"

namespace {

const ui::Image kArrow = ui::Image::named("back_arrow", {24, 18}, 2);

TEST(Transformations, TheInvertedImageIsTheSameImageMirroredAndStaysMirroredWhenInvertedAgain) {
    const auto inverted = Transformations::invertedImage(kArrow);
    EXPECT_TRUE(inverted.isMirrored());
    EXPECT_EQ(inverted.name(), kArrow.name());
    EXPECT_EQ(inverted.size(), kArrow.size());
    EXPECT_EQ(inverted.scale(), kArrow.scale());
    EXPECT_TRUE(Transformations::invertedImage(inverted).isMirrored());
    EXPECT_FALSE(kArrow.isMirrored());
}

TEST(Transformations, AResizedCopyTakesTheSizeMadeIntegral) {
    struct Case {
        ui::Size asked;
        ui::Size expected;
    };
    const Case cases[] = {
        {{40, 30}, {40, 30}},
        {{20.2, 19.6}, {21, 20}},  // each side rounded up, as the drawing rectangle is
        {{0.4, 0}, {1, 0}},
        {{-12, 8}, {12, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked.width) + "x" + std::to_string(c.asked.height));
        const auto resized = Transformations::resizeImage(kArrow, c.asked);
        EXPECT_EQ(resized.size(), c.expected);
        EXPECT_EQ(resized.name(), kArrow.name());
    }
    // A redrawn copy looks like the image it was made from: a mirrored one stays mirrored.
    EXPECT_TRUE(Transformations::resizeImage(Transformations::invertedImage(kArrow), {12, 9}).isMirrored());
}

TEST(ColorAddition, ATintedCopyFillsOnlyTheImagesShapeAndKeepsItsSizeAndScale) {
    ui::test::Harness h;
    const ui::Color grey = ui::Color::rgb255(51, 51, 51);
    const auto heart = ui::Image::named("favorite", {30, 30}, 3);
    const auto tinted = Color::imageWithOverlayColor(heart, grey);
    EXPECT_EQ(tinted.tint(), grey);
    EXPECT_EQ(tinted.size(), heart.size());
    EXPECT_EQ(tinted.scale(), 3);
    EXPECT_EQ(tinted.name(), "favorite");
    // Tinting again replaces the colour: source-in keeps the shape, whatever colour it had.
    EXPECT_EQ(Color::imageWithOverlayColor(tinted, ui::Color::white()).tint(), ui::Color::white());

    // The renderer is told to fill the shape (a mask of the image), not to draw over the image.
    auto view = std::make_shared<ui::ImageView>(tinted);
    const auto node = ui::nodeJson(*view);
    EXPECT_EQ(node["img"]["tint"], grey.hex());
    EXPECT_EQ(node["img"]["name"], "favorite");
}

TEST(Snapshot, AHiddenViewIsShownForItsPictureAndHiddenAgain) {
    ui::test::Harness h;
    auto card = std::make_shared<ui::View>(ui::Rect{20, 30, 150, 52});
    card->setBackgroundColor(ui::Color::rgb255(173, 49, 49));
    auto title = std::make_shared<ui::Label>(ui::Rect{14, 7, 120, 22});
    title->setText("Jazz FM");
    card->addSubview(title);
    card->setHidden(true);
    h.window()->addSubview(card);

    auto snapshot = Snapshot::mySnapshotView(*card);
    EXPECT_TRUE(card->isHidden());
    EXPECT_EQ(snapshot->frame(), (ui::Rect{0, 0, 150, 52}));
    EXPECT_EQ(snapshot->image().size(), (ui::Size{150, 52}));
    // The picture is of the view shown, its subviews in it, at the origin of the picture.
    const auto& picture = *snapshot->image().subtree();
    EXPECT_EQ(picture["hid"], false);
    EXPECT_EQ(picture["f"], nlohmann::json::array({0, 0, 150, 52}));
    ASSERT_EQ(picture["c"].size(), 1u);
    EXPECT_EQ(picture["c"][0]["tx"]["s"], "Jazz FM");
    // The live view, meanwhile, is still drawn hidden, without its children.
    EXPECT_EQ(ui::nodeJson(*card)["hid"], true);

    // A frozen copy: changing the view later leaves the picture as it was.
    title->setText("Rock FM");
    EXPECT_EQ((*snapshot->image().subtree())["c"][0]["tx"]["s"], "Jazz FM");

    // The picture has no backdrop of its own: what is clear in the view stays clear in it.
    auto clear = std::make_shared<ui::View>(ui::Rect{0, 0, 40, 40});
    EXPECT_EQ((*Snapshot::mySnapshotView(*clear)->image().subtree())["bg"], ui::Color::clear().hex());

    // A visible view stays visible.
    card->setHidden(false);
    Snapshot::mySnapshotView(*card);
    EXPECT_FALSE(card->isHidden());
}

}  // namespace
