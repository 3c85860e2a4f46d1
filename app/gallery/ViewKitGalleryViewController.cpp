/*
 * Builds a scrolling column of cards that show the shared look, from typefaces and colours to
 * working controls, a sheet and a spring animation. loadView makes the root, the bar and the
 * scroll view, then passes one Cards object through the add functions, whose call order is the
 * order on screen. Frames are mostly starting values, and pins settle the final places. Tap
 * actions reach the views they change through weak pointers, so they do not keep them alive. After
 * layout, viewDidLayoutSubviews sizes the scroll content from the bottom of the last card.
 */
#include "app/gallery/ViewKitGalleryViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/Border.h"
#include "kit/Color.h"
#include "kit/OrbelinColors.h"
#include "kit/Snapshot.h"
#include "kit/Transformations.h"
#include "kit/VersionCompatibleAnimations.h"
#include "kit/ZKIButtonHome.h"
#include "kit/ZKIFormSheetViewController.h"
#include "kit/ZKIGlobalVolumeView.h"
#include "kit/ZKIQuickSandBoldButton.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandButton.h"
#include "kit/ZKIQuickSandLightLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "kit/ZKIQuickSandRegularScrollingLabel.h"
#include "kit/ZKIRecordNameViewController.h"
#include "kit/ZKISleepSegmentedControl.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/views/ImageView.h"

namespace {

using ui::Edge;

constexpr double kBarHeight = 56;
constexpr double kPadding = 16;
constexpr double kCardGap = 14;
constexpr double kTabletColumn = 600;
// Below a card's title.
constexpr double kContentTop = 44;

// The default colour of faceLabel(), also used for outlines and for the stronger captions on the
// white cards.
ui::Color ink() {
    return OrbelinColors::mainGrayColor();
}

// The default colour of caption(), for secondary text.
ui::Color muted() {
    return OrbelinColors::letterRadionAlarmColor();
}

// Where a view goes across its card: a distance from its left edge, its right edge, or both, and
// a width unless both are given.
struct Across {
    // With a width, at least one of left and right must be set; without a width, both must.
    // pinned() dereferences whichever it needs without a test, so another combination is undefined
    // behaviour. Giving all three would pin the view to a width and to both sides at once.
    std::optional<double> left;
    std::optional<double> right;
    std::optional<double> width;
};

// Adds `view` to `parent` at `across`, `y` from the top and `height` high, pinned there.
template <class V>
std::shared_ptr<V> pinned(ui::View& parent, std::shared_ptr<V> view, const std::string& testId,
                          const Across& across, double y, double height) {
    // The parent needs its starting frame by now, because the view's first frame is worked out
    // from it. In a card 343 wide, 16 from both sides gives a width of 311, and 96 wide at 16 from
    // the right gives x = 343 - 16 - 96 = 231. A parent too narrow for both distances gives a
    // width of 0, not a negative one.
    const double parentWidth = parent.bounds().size.width;
    const double width =
        across.width ? *across.width : std::max(0.0, parentWidth - *across.left - *across.right);
    const double x = across.left ? *across.left : parentWidth - *across.right - width;
    view->setTestId(testId);
    view->setFrame({x, y, width, height});
    parent.addSubview(view);
    // Leading is pinned before the other edges, and addSheetAndSpring() counts on that when it
    // takes the first pin of its dot. Pinning only the edges that were given lets a stretched view
    // follow its card's width while a view with a width keeps its size.
    if (across.left) view->pin(Edge::Leading, *across.left);
    if (across.right) view->pin(Edge::Trailing, *across.right);
    if (across.width) view->pin(Edge::Width, *across.width);
    view->pin(Edge::Top, y);
    view->pin(Edge::Height, height);
    return view;
}

// `x` from the left of its card, `width` wide.
template <class V>
std::shared_ptr<V> place(ui::View& parent, std::shared_ptr<V> view, const std::string& testId, double x,
                         double y, double width, double height) {
    return pinned(parent, std::move(view), testId, Across{x, std::nullopt, width}, y, height);
}

// `left` from the left and `right` from the right of its card, as wide as that leaves.
template <class V>
std::shared_ptr<V> placeStretched(ui::View& parent, std::shared_ptr<V> view, const std::string& testId,
                                  double left, double right, double y, double height) {
    return pinned(parent, std::move(view), testId, Across{left, right, std::nullopt}, y, height);
}

// `right` from the right of its card, `width` wide.
template <class V>
std::shared_ptr<V> placeRight(ui::View& parent, std::shared_ptr<V> view, const std::string& testId,
                              double right, double y, double width, double height) {
    return pinned(parent, std::move(view), testId, Across{std::nullopt, right, width}, y, height);
}

// Text in a font of the registry, as the views that are not typeface classes show it.
std::shared_ptr<ui::Label> caption(std::string text, double size = 12, ui::Color color = muted()) {
    auto label = std::make_shared<ui::Label>();
    label->setText(std::move(text));
    label->setFont({"OpenSans-Regular", size});
    label->setTextColor(color);
    return label;
}

// A typeface class with the size its scene gives it; waking the scene makes it Quicksand.
template <class L>
std::shared_ptr<L> faceLabel(std::string text, double size, ui::Color color = ink()) {
    auto label = std::make_shared<L>();
    label->setText(std::move(text));
    label->setFont({"System", size});
    label->setTextColor(color);
    return label;
}

std::string rgba(const ui::Color& color) {
    // Channels from 0 to 1 become 0 to 255, rounded to the nearest: 0.5 gives 127.5 and prints
    // 128. Alpha keeps one decimal, so 0.08 prints as 0.1. For channels in that range the text
    // takes about 28 bytes, the middle dot being two in UTF-8; snprintf would cut a longer one to
    // fit.
    char text[48];
    std::snprintf(text, sizeof text, "%ld, %ld, %ld  ·  alpha %.1f", std::lround(color.red * 255),
                  std::lround(color.green * 255), std::lround(color.blue * 255), color.alpha);
    return text;
}

// The scene's cards, one under the other in the scroll view.
class Cards {
public:
    // Keeps a plain reference, so the scroll view must outlive this object. loadView uses it as a
    // local while it holds the scroll view itself.
    Cards(ui::ScrollView& scroll, bool tablet) : scroll_(scroll), tablet_(tablet) {}

    // Makes a card with its title and hangs it below the card added before. The height is fixed by
    // the caller and does not grow with the content, so a function that adds a row to its card
    // must raise the height it passes. The name becomes part of the test ids: "palette" gives
    // "viewkit.palette" and "viewkit.palette.title".
    std::shared_ptr<ui::View> add(const std::string& name, const std::string& title, double height) {
        // 343 is just a starting width for the first frames of the children. On a phone the pins
        // below decide: a 375-point scroll view less 12 on each side leaves 351. On a tablet the
        // card is a centred column of fixed width.
        auto card = std::make_shared<ui::View>(ui::Rect{0, 0, tablet_ ? kTabletColumn : 343, height});
        card->setTestId("viewkit." + name);
        card->setBackgroundColor(ui::Color::white());
        card->layer().setCornerRadius(12);
        ui::Shadow shadow;
        shadow.color = ui::Color::black();
        shadow.opacity = 0.08;
        shadow.radius = 6;
        shadow.offset = {0, 2};
        card->layer().setShadow(shadow);
        scroll_.addSubview(card);
        if (tablet_) {
            card->pin(Edge::CenterX);
            card->pin(Edge::Width, kTabletColumn);
        } else {
            card->pin(Edge::Leading, 12);
            card->pin(Edge::Trailing, 12);
        }
        // The first card hangs from the top of the scroll view and each later one from the bottom
        // of its predecessor, so a change of one card's height moves those below it without
        // further work.
        if (last_) {
            card->pin(Edge::Top, last_, Edge::Bottom, kCardGap);
        } else {
            card->pin(Edge::Top, kCardGap);
        }
        card->pin(Edge::Height, height);
        // The title ends at 14 + 20 = 34, ten points above kContentTop, where the cards' own
        // content starts.
        placeStretched(*card, faceLabel<ZKIQuickSandBoldLabel>(title, 13, OrbelinColors::mainRedColor()),
                       "viewkit." + name + ".title", kPadding, kPadding, 14, 20);
        last_ = card;
        return card;
    }

    bool tablet() const { return tablet_; }
    const std::shared_ptr<ui::View>& last() const { return last_; }

private:
    ui::ScrollView& scroll_;
    bool tablet_;
    std::shared_ptr<ui::View> last_;
};

void addTypefaces(Cards& cards) {
    // Five rows of 38 points: three faces, the scrolling label and the Open Sans line. With the
    // title area and 12 below, that is 44 + 190 + 12 = 246.
    auto card = cards.add("typefaces", "TYPEFACES", kContentTop + 5 * 38 + 12);
    struct Face {
        std::shared_ptr<ui::Label> sample;
        const char* name;
    };
    const Face faces[] = {
        {faceLabel<ZKIQuickSandBoldLabel>("Jazz FM 101.2", 22), "Quicksand Bold 22"},
        {faceLabel<ZKIQuickSandRegularLabel>("Morning Show", 18), "Quicksand Regular 18"},
        {faceLabel<ZKIQuickSandLightLabel>("Chill Lounge", 18), "Quicksand Light 18"},
    };
    double y = kContentTop;
    int index = 0;
    for (const auto& face : faces) {
        const std::string id = "viewkit.typefaces." + std::to_string(index++);
        // The sample and its name both span the whole row and so overlap; aligning the name to the
        // right keeps the two texts apart. The name sits 6 lower because it is 20 high against the
        // sample's 30.
        placeStretched(*card, face.sample, id, kPadding, kPadding, y, 30);
        auto name = placeStretched(*card, caption(face.name), id + ".name", kPadding, kPadding, y + 6, 20);
        name->setAlignment(ui::TextAlignment::Right);
        y += 38;
    }
    auto marquee = faceLabel<ZKIQuickSandRegularScrollingLabel>(
        "Now playing: Artist One - Song One, live from the studio of Fixture FM", 15,
        OrbelinColors::mainRedColor());
    placeStretched(*card, marquee, "viewkit.typefaces.scrolling", kPadding, kPadding, y + 4, 24);
    y += 38;
    auto system = caption("Open Sans Regular 15: lists and details", 15, ink());
    placeStretched(*card, system, "viewkit.typefaces.openSans", kPadding, kPadding, y + 4, 24);
}

void addButtons(Cards& cards, const std::shared_ptr<ui::Label>& status) {
    // 168 points: the two upper buttons run from 44 to 84, the home button from 100 to 148, and 20
    // remain below it.
    auto card = cards.add("buttons", "BUTTONS", kContentTop + 48 + 64 + 12);
    auto play = std::make_shared<ZKIQuickSandBoldButton>();
    play->setTitle("Play");
    play->setTitleColor(ui::Color::white());
    play->titleLabel().setFont({"System", 17});
    play->setBackgroundColor(OrbelinColors::mainRedColor());
    play->setTestId("viewkit.buttons.bold");
    play->setFrame({kPadding, kContentTop, 150, 40});
    card->addSubview(play);
    play->pin(Edge::Leading, kPadding);
    // This button and the next are both pinned to the card's middle, 6 points to either side of
    // it, and 16 from the card's outer edges. They therefore stay equally wide at any card width,
    // and the 150-point frames are just where they start.
    play->pin(Edge::Trailing, card, Edge::CenterX, 6);
    play->pin(Edge::Top, kContentTop);
    play->pin(Edge::Height, 40);

    auto favourite = std::make_shared<ZKIQuickSandButton>();
    favourite->setTitle("Add to favourites");
    favourite->setTitleColor(ink());
    favourite->titleLabel().setFont({"System", 16});
    favourite->setBackgroundColor(ui::Color::white());
    favourite->layer().setBorderWidth(1);
    favourite->layer().setBorderColor(ink());
    favourite->setTestId("viewkit.buttons.regular");
    favourite->setFrame({180, kContentTop, 150, 40});
    card->addSubview(favourite);
    favourite->pin(Edge::Leading, card, Edge::CenterX, 6);
    favourite->pin(Edge::Trailing, kPadding);
    favourite->pin(Edge::Top, kContentTop);
    favourite->pin(Edge::Height, 40);

    auto home = place(*card, std::make_shared<ZKIButtonHome>(), "viewkit.buttons.home", kPadding,
                      kContentTop + 56, 64, 48);
    home->setBackgroundColor(OrbelinColors::mainRedColor());
    home->setImage(Color::imageWithOverlayColor(ui::ImageCatalog::named("favorite"), ui::Color::white()));
    home->defineStyle();
    placeStretched(*card, caption("Home button: rounded top, shadow", 13, ink()), "viewkit.buttons.homeName",
                   kPadding + 80, kPadding, kContentTop + 56, 22);
    placeStretched(*card, status, "viewkit.buttons.status", kPadding + 80, kPadding, kContentTop + 78, 20);

    // Makes one tap action per button: report("Play") sets the status to "Play tapped". The label
    // is held weakly, so a tap after it has gone does nothing. The action stores the bare pointer
    // to its text, so pass string literals, which live as long as the program.
    const auto report = [weak = std::weak_ptr(status)](const char* what) {
        return [weak, what](ui::Control&) {
            if (auto label = weak.lock()) label->setText(std::string(what) + " tapped");
        };
    };
    play->addTarget(ui::TouchUpInside, report("Play"));
    favourite->addTarget(ui::TouchUpInside, report("Add to favourites"));
    home->addTarget(ui::TouchUpInside, report("Home"));
}

void addPalette(Cards& cards) {
    const auto palette = OrbelinColors::palette();
    const int columns = cards.tablet() ? 2 : 1;
    // Rounded up, so that a last incomplete row is counted: 7 colours in 2 columns give (7 + 1) /
    // 2 = 4 rows and a card of 44 + 4 * 42 + 6 = 218 points. An empty palette gives 0 rows, but
    // then the loop, which divides by rows, does not run.
    const int rows = (static_cast<int>(palette.size()) + columns - 1) / columns;
    constexpr double kRow = 42;
    auto card = cards.add("palette", "PALETTE", kContentTop + rows * kRow + 6);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const auto& [name, color] = palette[i];
        // The columns fill from top to bottom, one after the other. With 4 rows, colour 3 is the
        // last of the left column and colour 4 has column 4 / 4 = 1 and row 4 % 4 = 0, the top of
        // the right one.
        const int column = static_cast<int>(i) / rows;
        const double y = kContentTop + (static_cast<int>(i) % rows) * kRow;
        auto row = std::make_shared<ui::View>(ui::Rect{kPadding, y, 280, kRow});
        row->setTestId("viewkit.palette." + name);
        card->addSubview(row);
        // Outer edges are pinned to the card and inner edges to its middle, 8 points off on either
        // side. With a single column both outer cases hold, so the row spans the card.
        if (column == 0) {
            row->pin(Edge::Leading, kPadding);
        } else {
            row->pin(Edge::Leading, card, Edge::CenterX, 8);
        }
        if (column == columns - 1) {
            row->pin(Edge::Trailing, kPadding);
        } else {
            row->pin(Edge::Trailing, card, Edge::CenterX, 8);
        }
        row->pin(Edge::Top, y);
        row->pin(Edge::Height, kRow);

        auto swatch =
            place(*row, std::make_shared<ui::View>(), "viewkit.palette." + name + ".swatch", 0, 5, 30, 30);
        swatch->setBackgroundColor(color);
        // Half of the 30-point side, which makes the swatch a circle. The faint border keeps a
        // white or very light colour visible on the white card.
        swatch->layer().setCornerRadius(15);
        swatch->layer().setBorderWidth(1);
        swatch->layer().setBorderColor({0, 0, 0, 0.08});
        placeStretched(*row, caption(name, 14, ink()), "viewkit.palette." + name + ".name", 42, kPadding, 2,
                       20);
        placeStretched(*row, caption(rgba(color), 11), "viewkit.palette." + name + ".value", 42, kPadding, 21,
                       16);
    }
}

void addOutlines(Cards& cards) {
    // 178 points: the outlined view takes 64 from the content top, the three boxes 44 from 76
    // below it, and 14 remain under them.
    auto card = cards.add("outlines", "OUTLINE AND BORDERS", kContentTop + 64 + 12 + 44 + 14);
    auto outlined =
        place(*card, std::make_shared<ui::View>(), "viewkit.outline", kPadding, kContentTop, 150, 64);
    outlined->setBackgroundColor(OrbelinColors::mainPlayerColor());
    Border::addBorderWithCorners(*outlined, ui::TopLeftCorner | ui::BottomRightCorner, {18, 18},
                                 OrbelinColors::mainRedColor());
    // A 22-point label in a 64-point view is centred at (64 - 22) / 2 = 21.
    auto title =
        place(*outlined, faceLabel<ZKIQuickSandBoldLabel>("Two corners", 15, OrbelinColors::mainRedColor()),
              "viewkit.outline.title", 0, 21, 150, 22);
    title->setAlignment(ui::TextAlignment::Center);
    placeStretched(*card, caption("Two corners rounded, 2-point outline", 13, ink()), "viewkit.outline.name",
                   kPadding + 166, kPadding, kContentTop + 10, 44)
        ->setNumberOfLines(2);

    // The border functions share one signature, so a row of the table holds the function itself
    // and the loop calls it. The name serves both as the caption and in the test id
    // ("viewkit.border.Left"), so changing the wording changes the id too.
    struct Side {
        const char* name;
        void (*add)(ui::View&, ui::Color, double);
    };
    const Side sides[] = {{"Left", Border::addLeftBorder},
                          {"Right", Border::addRightBorder},
                          {"Bottom", Border::addBottonBorder}};
    double x = kPadding;
    for (const auto& side : sides) {
        auto box = place(*card, std::make_shared<ui::View>(), std::string("viewkit.border.") + side.name, x,
                         kContentTop + 76, 92, 44);
        box->setBackgroundColor(OrbelinColors::mainPlayerColor());
        side.add(*box, OrbelinColors::mainGrayColor(), 3);
        auto label = place(*box, caption(side.name, 13, ink()),
                           std::string("viewkit.border.") + side.name + ".name", 0, 12, 92, 20);
        label->setAlignment(ui::TextAlignment::Center);
        // 92 for the box and 12 for the gap: the boxes start at 16, 120 and 224, and the last ends
        // at 316, inside the narrowest card's padding.
        x += 104;
    }
}

void addImages(Cards& cards) {
    // 200 points: tiles from 44 to 92, their captions from 96 to 114, then the chip and its
    // snapshot from 124 to 176.
    auto card = cards.add("images", "IMAGES", kContentTop + 76 + 70 + 10);
    const auto search = ui::ImageCatalog::named("search");
    const auto heart = ui::ImageCatalog::named("favorite");
    struct Tile {
        const char* name;
        ui::Image image;
        const char* caption;
    };
    // Two catalogue images make four tiles: the search image as it is and inverted, the heart
    // tinted and resized. The name gives the test id of the image view, with ".tile" and ".name"
    // added for its frame and its caption.
    const Tile tiles[] = {
        {"original", search, "Original"},
        {"inverted", Transformations::invertedImage(search), "Inverted"},
        {"tinted", Color::imageWithOverlayColor(heart, OrbelinColors::mainGrayColor()), "Tinted"},
        {"resized", Transformations::resizeImage(heart, {17.4, 17.4}), "Resized"},
    };
    double x = kPadding;
    for (const auto& tile : tiles) {
        const std::string id = std::string("viewkit.") + tile.name;
        auto frame = place(*card, std::make_shared<ui::View>(), id + ".tile", x, kContentTop, 64, 48);
        frame->setBackgroundColor(ui::Color::white());
        frame->layer().setCornerRadius(8);
        frame->layer().setBorderWidth(1);
        frame->layer().setBorderColor({0, 0, 0, 0.08});
        auto image = std::make_shared<ui::ImageView>(tile.image);
        // Centred and not scaled, so that the resized image shows at its own size instead of being
        // stretched to the 40-point view.
        image->setContentMode(ui::ContentMode::Center);
        place(*frame, image, id, 12, 4, 40, 40);
        // The caption is 12 points wider than its 64-point tile and starts 6 before it, so the two
        // share a centre. Its 76 points equal the step between tiles, so neighbouring captions
        // touch without overlapping.
        auto label = place(*card, caption(tile.caption), id + ".name", x - 6, kContentTop + 52, 76, 18);
        label->setAlignment(ui::TextAlignment::Center);
        x += 76;
    }

    // A chip that stays hidden: only its snapshot shows.
    auto chip = std::make_shared<ui::View>(ui::Rect{kPadding, kContentTop + 80, 150, 52});
    chip->setTestId("viewkit.hiddenChip");
    chip->setBackgroundColor(OrbelinColors::mainRedColor());
    chip->layer().setCornerRadius(10);
    auto chipTitle = std::make_shared<ui::Label>(ui::Rect{14, 7, 130, 22});
    chipTitle->setText("Jazz FM");
    // The font is named outright rather than left to a typeface class, which turns to Quicksand
    // when the scene wakes: the snapshot is taken while the scene is still being built.
    chipTitle->setFont({"Quicksand-Bold", 17});
    chipTitle->setTextColor(ui::Color::white());
    chip->addSubview(chipTitle);
    auto chipLine = std::make_shared<ui::Label>(ui::Rect{14, 28, 130, 18});
    chipLine->setText("Song One");
    chipLine->setFont({"Quicksand-Regular", 13});
    chipLine->setTextColor(ui::Color::white());
    chip->addSubview(chipLine);
    chip->setHidden(true);
    card->addSubview(chip);
    // Taken after the chip has its colours, texts and subviews, as later changes to the chip are
    // not meant to reach the picture. The snapshot then gets the very frame of the hidden chip,
    // which is the reason the chip itself must stay hidden.
    auto snapshot = Snapshot::mySnapshotView(*chip);
    place(*card, snapshot, "viewkit.snapshot", kPadding, kContentTop + 80, 150, 52);
    placeStretched(*card, caption("Snapshot of a view that stays hidden", 13, ink()), "viewkit.snapshot.name",
                   kPadding + 166, kPadding, kContentTop + 84, 44)
        ->setNumberOfLines(2);
}

void addSleep(Cards& cards) {
    // 122 points: the control from 44 to 76, the status line from 86 to 108, and 14 below.
    auto card = cards.add("sleepCard", "SLEEP TIMER", kContentTop + 36 + 34 + 8);
    auto sleep = placeStretched(*card,
                                std::make_shared<ZKISleepSegmentedControl>(
                                    std::vector<std::string>{"Off", "15 min", "30 min", "60 min"}),
                                "viewkit.sleep", kPadding, kPadding, kContentTop, 32);
    sleep->setTintColor(OrbelinColors::mainRedColor());
    // Chosen before the action is attached, so the starting choice is not counted as a report.
    sleep->setSelectedSegmentIndex(0);
    auto status = placeStretched(
        *card, faceLabel<ZKIQuickSandRegularLabel>("Tap a time: the chosen one again restarts it", 14),
        "viewkit.sleepStatus", kPadding, kPadding, kContentTop + 42, 22);
    // The count lives outside the action: a control calls copies of its actions.
    auto reports = std::make_shared<int>(0);
    // The cast holds because the action is attached to this very control. The shared counter goes
    // up even when the label has gone. Choosing "15 min" first shows "15 min chosen, reported 1
    // time"; the next report shows "2 times", even if the same segment was tapped again.
    sleep->addTarget(ui::ValueChanged, [weak = std::weak_ptr(status), reports](ui::Control& sender) {
        auto& control = static_cast<ZKISleepSegmentedControl&>(sender);
        ++*reports;
        if (auto label = weak.lock()) {
            label->setText(control.titleForSegment(control.selectedSegmentIndex()) + " chosen, reported " +
                           std::to_string(*reports) + (*reports == 1 ? " time" : " times"));
        }
    });
}

void addVolume(Cards& cards) {
    auto card = cards.add("volumeCard", "VOLUME", kContentTop + 34 + 12);
    place(*card, caption("Low", 12), "viewkit.volume.low", kPadding, kContentTop + 7, 30, 20);
    // The slider's view leaves room for the captions: "Low" ends at 16 + 30 = 46 and the view
    // starts at 52; on the right, "High" takes 16 to 48 from the edge and the view stops at 56.
    // The captions sit 7 lower to centre 20 points in 34.
    auto volume = placeStretched(*card, std::make_shared<ZKIGlobalVolumeView>(), "viewkit.volume",
                                 kPadding + 36, kPadding + 40, kContentTop, 34);
    volume->slider().setMinimumTrackTintColor(OrbelinColors::mainRedColor());
    placeRight(*card, caption("High", 12), "viewkit.volume.high", kPadding, kContentTop + 7, 32, 20);
}

void addSheetAndSpring(Cards& cards) {
    // 176 points: the button from 44 to 84, the result line from 88 to 110, and the spring row
    // from 120 to 156.
    auto card = cards.add("sheetCard", "FRAMED SHEET AND SPRING", kContentTop + 40 + 28 + 52 + 12);
    auto open = placeStretched(*card, std::make_shared<ZKIQuickSandBoldButton>(), "viewkit.openSheet",
                               kPadding, kPadding, kContentTop, 40);
    open->setTitle("Name a recording");
    open->setTitleColor(ui::Color::white());
    open->titleLabel().setFont({"System", 16});
    open->setBackgroundColor(OrbelinColors::mainGrayColor());
    auto result = placeStretched(*card, caption("The sheet is 70 points taller than its screen", 13),
                                 "viewkit.sheetResult", kPadding, kPadding, kContentTop + 44, 22);
    open->addTarget(ui::TouchUpInside, [weak = std::weak_ptr(result)](ui::Control&) {
        auto content = std::make_shared<ZKIRecordNameViewController>();
        // Asking for the view loads it, so that the text field is there to be filled before the
        // sheet is shown.
        content->view();
        content->radioNameTextField()->setText("Jazz FM, morning show");
        auto sheet =
            ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(content, {300, 180});
        // Both the label and the sheet's content are held weakly, so the handler does not keep the
        // screen it reports on alive; if either has gone, the line keeps its old text. Deletion is
        // tested first, so a deleted recording is not reported by its name. Left unedited, the
        // field gives: Closed: named "Jazz FM, morning show".
        sheet->didDismissHandler = [weak, named = std::weak_ptr(content)](ui::FormSheet&) {
            auto label = weak.lock();
            auto screen = named.lock();
            if (!label || !screen) return;
            label->setText(screen->wasDeleted()
                               ? "Closed: recording deleted"
                               : "Closed: named \"" + screen->radioNameTextField()->text() + "\"");
        };
    });

    // The dot is 28 high and starts 4 below the 36-point button, so both are centred on the same
    // line.
    auto dot =
        place(*card, std::make_shared<ui::View>(), "viewkit.springDot", kPadding, kContentTop + 80, 28, 28);
    dot->setBackgroundColor(OrbelinColors::tutorialBackgroundColor());
    dot->layer().setCornerRadius(14);
    auto spring = placeRight(*card, std::make_shared<ZKIQuickSandButton>(), "viewkit.spring", kPadding,
                             kContentTop + 76, 96, 36);
    spring->setTitle("Spring");
    spring->setTitleColor(OrbelinColors::tutorialBackgroundColor());
    spring->titleLabel().setFont({"System", 15});
    spring->layer().setBorderWidth(1);
    spring->layer().setBorderColor(OrbelinColors::tutorialBackgroundColor());
    // The dot's leading pin, which the spring moves between the card's left and the button.
    std::weak_ptr<ui::Constraint> weakLeading = dot->pins().front();
    spring->addTarget(ui::TouchUpInside, [weakLeading, weakCard = std::weak_ptr(card)](ui::Control&) {
        auto leading = weakLeading.lock();
        auto card = weakCard.lock();
        if (!leading || !card) return;
        // The furthest place that keeps the dot clear of the button, counted back from the card's
        // right: padding, the 96-point button, a 12-point gap and the dot's 28. A card 351 wide
        // gives 199, one 600 wide 448. It is worked out at each tap, so it follows the card's
        // present width.
        const double far = card->bounds().size.width - kPadding - 96 - 12 - 28;
        // The pin's constant doubles as the state: at rest it equals kPadding, so the first tap
        // sends the dot to the far place and the next one brings it back.
        const double target = leading->constant() > kPadding ? kPadding : far;
        VersionCompatibleAnimations::m_compatibleAnimationWithDuration(
            0.6, 0.45, 0.8,
            [&] {
                // Changing the constant does not move the dot until a layout runs, so the layout
                // is forced within the block for the move to be animated. The block refers to
                // locals of this action and must therefore run before the action returns.
                leading->setConstant(target);
                card->layoutIfNeeded();
            },
            nullptr);
    });
}

}  // namespace

void ViewKitGalleryViewController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, "viewkit",
                                  {.make = [] { return std::make_shared<ViewKitGalleryViewController>(); },
                                   .loadView = nullptr,
                                   .segues = {},
                                   .initial = true});
}

void ViewKitGalleryViewController::loadView() {
    // A starting size; the flexible mask lets the root take its container's.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 647});
    root->setTestId("viewkit");
    root->setBackgroundColor(OrbelinColors::mainPlayerColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, 375, kBarHeight});
    bar->setTestId("viewkit.bar");
    bar->setBackgroundColor(OrbelinColors::mainRedColor());
    root->addSubview(bar);
    bar->pin(Edge::Top);
    bar->pin(Edge::Leading);
    bar->pin(Edge::Trailing);
    bar->pin(Edge::Height, kBarHeight);
    auto title = placeStretched(*bar, faceLabel<ZKIQuickSandBoldLabel>("View kit", 20, ui::Color::white()),
                                "viewkit.title", kPadding, kPadding, 6, 26);
    title->setAlignment(ui::TextAlignment::Center);
    auto subtitle = placeStretched(
        *bar, faceLabel<ZKIQuickSandLightLabel>("The look every screen shares", 13, ui::Color::white()),
        "viewkit.subtitle", kPadding, kPadding, 31, 18);
    subtitle->setAlignment(ui::TextAlignment::Center);

    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, kBarHeight, 375, 647 - kBarHeight});
    scroll->setTestId("viewkit.scroll");
    root->addSubview(scroll);
    // The scroll view starts right below the bar and reaches the other three edges.
    scroll->pinEdges({kBarHeight, 0, 0, 0});
    // Stored as a weak pointer, as is the last card below; the root's view tree keeps both alive.
    scroll_ = scroll;

    Cards cards(*scroll, Version::isIpad());
    addTypefaces(cards);
    addButtons(cards, caption("Tap a button", 12));
    addPalette(cards);
    addOutlines(cards);
    addImages(cards);
    addSleep(cards);
    addVolume(cards);
    addSheetAndSpring(cards);
    // Read after the last add function, because the content size ends below this card: one added
    // later would lie beyond the reach of scrolling.
    lastCard_ = cards.last();

    setView(root);
}

void ViewKitGalleryViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    auto scroll = scroll_.lock();
    auto last = lastCard_.lock();
    // Nothing to size when the scroll view or the last card does not exist, before loadView has
    // stored them or after the view tree has gone.
    if (!scroll || !last) return;
    // The cards take their places in the scroll view's own layout, which comes after this one.
    scroll->layoutIfNeeded();
    // As wide as the scroll view itself, so the column does not scroll sideways. The height leaves
    // 24 points under the last card: a bottom edge at 1500 gives 1524.
    scroll->setContentSize({scroll->bounds().size.width, last->frame().maxY() + 24});
}
