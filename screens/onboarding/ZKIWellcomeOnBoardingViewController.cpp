/*
 * Builds the opening page of the onboarding: a title, three icon rows and a connection note.
 * loadView() creates the views and pins title and note to the block of rows, so moving that block
 * moves them too. Texts other than the title stay empty until viewDidLoad() fills them with
 * localized strings through the label accessors, which therefore need loadView() to have run.
 */
#include "screens/onboarding/ZKIWellcomeOnBoardingViewController.h"

#include "kit/LabelStyle.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/ImageView.h"

namespace {

using ui::Edge;

constexpr double kWellcomeMargin = 28;
constexpr double kIconSize = 30;
constexpr double kWellcomeRowHeight = 56;
constexpr double kRowsWidth = 300;

}  // namespace

void ZKIWellcomeOnBoardingViewController::loadView() {
    auto root = makePageView("onBoardingWellcome");

    // The offers stand in a column centred on the page, the name above them.
    auto rows = std::make_shared<ui::View>(ui::Rect{0, 0, kRowsWidth, 3 * kWellcomeRowHeight});
    root->addSubview(rows);
    rows->pin(Edge::CenterX);
    rows->pin(Edge::CenterY, -10);
    rows->pin(Edge::Width, kRowsWidth);
    // Three rows of 56 give a block 168 high; a fourth addRow call would need this height and the
    // frame above raised with it.
    rows->pin(Edge::Height, 3 * kWellcomeRowHeight);

    auto title = LabelStyle{kQuicksandBold, 34, ui::Color::white(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>("onBoardingWellcome.titleLabel", "Orbelin");
    root->addSubview(title);
    title->pin(Edge::Leading, kWellcomeMargin);
    title->pin(Edge::Trailing, kWellcomeMargin);
    // With a gap of 36 and a height of 44, the title's top edge lies 80 above the first row.
    title->pin(Edge::Bottom, rows, Edge::Top, 36);
    title->pin(Edge::Height, 44);

    const LabelStyle offer{kQuicksandBold, 16, ui::Color::white(), ui::TextAlignment::Natural, 2};
    const auto addRow = [&](int index, const char* icon, const char* name) {
        auto image = std::make_shared<ui::ImageView>(ui::ImageCatalog::named(icon));
        image->setContentMode(ui::ContentMode::AspectFit);
        rows->addSubview(image);
        image->pin(Edge::Leading, 16);
        // Centres the icon in its row: for index 1 that is 56 + (56 - 30) / 2 = 69, so it spans 69
        // to 99 inside the row's 56 to 112.
        image->pin(Edge::Top, index * kWellcomeRowHeight + (kWellcomeRowHeight - kIconSize) / 2);
        image->pin(Edge::Width, kIconSize);
        image->pin(Edge::Height, kIconSize);
        auto label = offer.make<ZKIQuickSandBoldLabel>(std::string("onBoardingWellcome.") + name, "");
        rows->addSubview(label);
        // Tied to the icon rather than the block, which lines the texts up at 16 + 30 + 18 = 64
        // from the leading edge.
        label->pin(Edge::Leading, image, Edge::Trailing, 18);
        label->pin(Edge::Trailing, 8);
        label->pin(Edge::Top, index * kWellcomeRowHeight);
        label->pin(Edge::Height, kWellcomeRowHeight);
        return label;
    };
    radioLabel_ = addRow(0, "main_menu_radio", "radioLabel");
    podcastLabel_ = addRow(1, "main_menu_podcast", "podcastLabel");
    musicLabel_ = addRow(2, "main_menu_tops", "musicLabel");

    auto connection = LabelStyle{kQuicksandRegular, 13, ui::Color::white(), ui::TextAlignment::Center, 0}
                          .make<ZKIQuickSandRegularLabel>("onBoardingWellcome.connectionLabel", "");
    connection->setAlpha(0.85);
    root->addSubview(connection);
    connection->pin(Edge::Leading, kWellcomeMargin);
    connection->pin(Edge::Trailing, kWellcomeMargin);
    connection->pin(Edge::Top, rows, Edge::Bottom, 30);
    connection->pin(Edge::Height, 40);
    connectionLabel_ = connection;

    setView(root);
}

void ZKIWellcomeOnBoardingViewController::viewDidLoad() {
    ZKIPageOnBoardingViewController::viewDidLoad();
    setPageOnBoarding(0);
    setScreenName(std::string(kScreenName));
    // This key and the next are also the headings of the two try-out pages, so a changed
    // translation shows in both places.
    radioLabel()->setText(ui::L("30 000 INTERNET RADIOS"));
    podcastLabel()->setText(ui::L("1 MILLION PODCASTS"));
    musicLabel()->setText(ui::L("PREVIEW TOP SELLING SONGS PER COUNTRY"));
    connectionLabel()->setText(ui::L("need_connection_message"));
}
