/*
 * Builds the phone's left menu and turns taps, shortcuts and tips into calls on other objects.
 * loadView lays out the views and keeps weak references to them; viewDidLoad wires the table and
 * asks for the menu items, which arrive in a completion and pass through showMenuItems into
 * sizeRows. From then on menuItems_ decides the row count, the cell contents, the row height and
 * the name lookups. sizeRows runs again when a layout pass finds another view height. Taps and
 * named shortcuts both end at the weakly held left delegate, and reach nobody once it is gone.
 */
#include "app/navigation/phone/ZKILeftMenuViewController.h"

#include <algorithm>
#include <variant>

#include "ads/AdServicesManager.h"
#include "app/launch/ZKIInterfaceManager.h"
#include "app/tips/ZKITutorialManager.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/ImageView.h"
#include "screens/menu/ZKILeftMenu.h"
#include "services/ZKUDefaults.h"

namespace {

using ui::Edge;

constexpr double kIconSize = 24;
constexpr double kIconLeft = 24;
// The icon ends at 24 + 24 = 48, so the titles begin 16 points after it.
constexpr double kTitleLeft = 64;
// The logo's distance above the rows; on screens no taller than 568 points it overlaps them.
constexpr double kLogoBottomSpace = 20;
constexpr double kSmallScreenLogoBottomSpace = -20;

// Makes the empty shell of a row; viewDidLoad registers it as the factory for kCellIdentifier.
// cellForRow later finds the two views by position, so the icon must stay the first subview of the
// content view and the title the second.
std::shared_ptr<ui::TableViewCell> makeCell() {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->setBackgroundColor(ui::Color::clear());
    auto selected = std::make_shared<ui::View>();
    selected->setBackgroundColor(OrbelinColors::selectedLeftMenuItemColor());
    cell->setSelectedBackgroundView(selected);
    const auto& content = cell->contentView();

    auto icon = std::make_shared<ui::ImageView>(ui::Image());
    icon->setFrame({kIconLeft, 0, kIconSize, kIconSize});
    icon->setContentMode(ui::ContentMode::AspectFit);
    content->addSubview(icon);
    icon->pin(Edge::Leading, kIconLeft);
    icon->pin(Edge::CenterY);
    icon->pin(Edge::Width, kIconSize);
    icon->pin(Edge::Height, kIconSize);

    auto title = LabelStyle{kQuicksandRegular, 17, ui::Color::white()}.make<ZKIQuickSandRegularLabel>("", "");
    content->addSubview(title);
    title->pin(Edge::Leading, kTitleLeft);
    title->pin(Edge::Trailing, 16);
    // Pinned to both edges, the title follows the row's height whenever sizeRows changes it.
    title->pin(Edge::Top);
    title->pin(Edge::Bottom);
    return cell;
}

}  // namespace

void ZKILeftMenuViewController::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKILeftMenuViewController>(storyboard, kSceneIdentifier);
}

// For 568 points and six rows, 568 * 0.65 = 369.2 gives about 61.5 a row. Eight rows would get
// 46.15, so each is raised to 50 and together they take 400 points, more than their share. An
// empty menu returns before the division by zero.
double ZKILeftMenuViewController::rowHeightFor(double menuHeight, std::size_t count) {
    if (count == 0) return kMinimumRowHeight;
    return std::max(menuHeight * kRowsShare / static_cast<double>(count), kMinimumRowHeight);
}

// Compares with the localised texts at the time of the call, so the item's name must come from the
// same keys in the same language. Where a translation gives two keys one text, the first test
// wins. Other names give kTipNone.
int ZKILeftMenuViewController::tipActionFor(const std::string& name) {
    if (name == ui::L("Podcasts")) return kTipPodcasts;
    if (name == ui::L("Tops")) return kTipCharts;
    if (name == ui::L("Favorte_menu_left")) return kTipFavorites;
    if (name == ui::L("Preferences")) return kTipSettings;
    return kTipNone;
}

// Returns -1 for names without an interstitial. Test the result with >= 0 and not for non-zero,
// because 0 is a real kind, that of the radios.
int ZKILeftMenuViewController::interstitialKindFor(const std::string& name) {
    if (name == ui::L("Radios")) return AdServicesManager::kRadiosMenu;
    if (name == ui::L("Podcasts")) return AdServicesManager::kPodcastsMenu;
    if (name == ui::L("Tops")) return AdServicesManager::kOtherMenus;
    return -1;
}

void ZKILeftMenuViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 260, 568});
    root->setTestId("leftMenu.view");
    root->setBackgroundColor(OrbelinColors::statusBackgroundColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 199, 260, 369});
    table->setTestId("leftMenu");
    table->setBackgroundColor(ui::Color::clear());
    root->addSubview(table);
    table->pin(Edge::Leading);
    table->pin(Edge::Trailing);
    table->pin(Edge::Bottom);
    // Zero until the items arrive; sizeRows then sets it to the row height times the row count.
    // The table is pinned at the bottom, so it grows upwards.
    tableViewHeightConstraint_ = table->pin(Edge::Height, 0);
    // The view tree owns the table, so a weak reference is enough here; tableView() gives null
    // once the views are gone.
    tableView_ = table;

    auto logo = LabelStyle{kQuicksandBold, 30, ui::Color::white(), ui::TextAlignment::Center}
                    .make<ZKIQuickSandBoldLabel>("leftMenu.logo", "Orbelin");
    root->addSubview(logo);
    logo->pin(Edge::Leading, 16);
    logo->pin(Edge::Trailing, 16);
    logo->pin(Edge::Height, 40);
    // The logo hangs on the table's top edge and moves with it. In a 568-point menu with six rows
    // the table starts at 198.8 and the logo ends at 178.8; with the small-screen space of -20 it
    // ends at 218.8, over the first row.
    imageBottomSpaceConstraint_ = logo->pin(Edge::Bottom, table, Edge::Top, kLogoBottomSpace);

    auto header = ZKIUserInfoView::make({0, ui::Device::kStatusBarHeight, 260, ZKIUserInfoView::kHeight});
    root->addSubview(header);
    header->pin(Edge::Leading);
    header->pin(Edge::Trailing);
    header->pin(Edge::Top, ui::Device::kStatusBarHeight);
    header->pin(Edge::Height, ZKIUserInfoView::kHeight);
    userInfoView_ = header;

    setView(root);
}

void ZKILeftMenuViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (!Version::isIPhoneGreaterThan5()) {
        if (auto space = imageBottomSpaceConstraint_.lock()) space->setConstant(kSmallScreenLogoBottomSpace);
    }
    const auto me = platform::sharedFrom(this);
    auto table = tableView();
    // The cell factory, data source and delegate are in place before the items are requested
    // below, because the completion reloads the table as soon as it runs.
    table->registerCell(kCellIdentifier, makeCell);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    // No separators below the last row.
    table->setTableFooterView(std::make_shared<ui::View>(ui::Rect{}));
    ZKIInterfaceManager::sharedInstance()->setDelegate(std::static_pointer_cast<ZKIInterfaceDelegate>(me));
    // The completion holds the controller weakly: items that arrive after the menu is gone are
    // dropped.
    const std::weak_ptr weak(me);
    std::make_shared<ZKILeftMenu>()->subMenusWithCompletionBlock(
        [weak](const ZKIMenuItem::SubMenus& subMenus) {
            const auto self = weak.lock();
            if (!self) return;
            // A phone's root menu is flat; the items of a section would be listed in its place.
            std::vector<std::shared_ptr<ZKIMenuItem>> items;
            for (const auto& subMenu : subMenus) {
                if (const auto* item = std::get_if<std::shared_ptr<ZKIMenuItem>>(&subMenu)) {
                    items.push_back(*item);
                } else {
                    const auto& section = std::get<ZKIMenuItem::Section>(subMenu);
                    items.insert(items.end(), section.begin(), section.end());
                }
            }
            self->showMenuItems(std::move(items));
        },
        nullptr);
    isFirstTime_ = true;
}

// Whoever replaces menuItems_ must call sizeRows too, since the table's height and the row height
// are both derived from the count.
void ZKILeftMenuViewController::showMenuItems(std::vector<std::shared_ptr<ZKIMenuItem>> items) {
    menuItems_ = std::move(items);
    sizeRows();
}

void ZKILeftMenuViewController::sizeRows() {
    // Recorded before layoutIfNeeded: the layout forced below can lead back into
    // viewDidLayoutSubviews, where the equal heights stop it from calling sizeRows again.
    sizedForHeight_ = view()->bounds().size.height;
    heightCell_ = rowHeightFor(sizedForHeight_, menuItems_.size());
    if (auto height = tableViewHeightConstraint_.lock())
        height->setConstant(heightCell_ * static_cast<double>(menuItems_.size()));
    view()->layoutIfNeeded();
    // A reload forgets the selection: the chosen row stays chosen.
    const auto selected = tableView()->indexPathForSelectedRow();
    tableView()->reloadData();
    // A selected row that the new list no longer has is let go: with row 5 selected and three
    // items left, 5 < 3 fails and nothing is selected again.
    if (selected && selected->row < static_cast<int>(menuItems_.size()))
        tableView()->selectRow(*selected, false, ui::TableScrollPosition::None);
}

// Only a change of height matters here; a change of width alone leaves the rows and the selection
// as they are.
void ZKILeftMenuViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The menu takes its container's height after it loaded, and follows the window's.
    if (view()->bounds().size.height != sizedForHeight_) sizeRows();
}

// This only highlights row 0 and does not call the delegate: the main screen opens its home
// content itself when its container is embedded. The flag keeps later appearances from replacing
// the row chosen since.
void ZKILeftMenuViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (!isFirstTime_) return;
    if (!menuItems_.empty()) tableView()->selectRow({0, 0}, false, ui::TableScrollPosition::None);
    isFirstTime_ = false;
}

void ZKILeftMenuViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    ZKITutorialManager::sharedInstance()->hideWithAnimation(false);
}

// ---- Rows -------------------------------------------------------------------------------------

int ZKILeftMenuViewController::numberOfRows(ui::TableView&, int) {
    return static_cast<int>(menuItems_.size());
}

std::shared_ptr<ui::TableViewCell> ZKILeftMenuViewController::cellForRow(ui::TableView& table,
                                                                         ui::IndexPath indexPath) {
    auto cell = table.dequeue(kCellIdentifier, indexPath);
    const auto& item = menuItems_.at(static_cast<std::size_t>(indexPath.row));
    const auto& views = cell->contentView()->subviews();
    const std::string row = "leftMenu.row.0." + std::to_string(indexPath.row);
    auto icon = std::static_pointer_cast<ui::ImageView>(views.at(0));
    icon->setTestId(row + ".icon");
    const auto& image = item->menuItemImageResourceName();
    // An item without an image sets an empty one, so that a cell used before for another row does
    // not keep that row's icon.
    icon->setImage(image ? ui::ImageCatalog::named(*image) : ui::Image());
    auto title = std::static_pointer_cast<ui::Label>(views.at(1));
    title->setTestId(row + ".title");
    title->setText(item->menuItemName());
    return cell;
}

double ZKILeftMenuViewController::heightForRow(ui::TableView&, ui::IndexPath) {
    return heightCell_;
}

// The names are compared exactly and others give false, so another method that callers ask for by
// name needs its string added here.
bool ZKILeftMenuViewController::respondsToSelector(std::string_view selector) const {
    return selector == "tableView:heightForRowAtIndexPath:" ||
           selector == "tableView:didSelectRowAtIndexPath:" || selector == "closeLeftMenuDelegateHandler";
}

void ZKILeftMenuViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    const auto& item = menuItems_.at(static_cast<std::size_t>(indexPath.row));
    ZKITutorialManager::sharedInstance()->actionDone(tipActionFor(item->menuItemName()));
    if (const int kind = interstitialKindFor(item->menuItemName()); kind >= 0)
        AdServicesManager::shareInstance()->showInterstitial(kind);
    if (auto delegate = leftDelegate_.lock()) delegate->openMenuWithMenuItem(item);
}

// ---- Links and shortcuts ----------------------------------------------------------------------

bool ZKILeftMenuViewController::openItemNamed(const std::string& name) {
    // Takes the first item with exactly this text; a duplicate further down is not reached.
    const auto found = std::find_if(menuItems_.begin(), menuItems_.end(),
                                    [&](const auto& item) { return item->menuItemName() == name; });
    if (found == menuItems_.end()) return false;
    // Goes straight to the delegate and not through didSelectRow, so the tip action and
    // interstitial requested there are not requested here.
    if (auto delegate = leftDelegate_.lock()) delegate->openMenuWithMenuItem(*found);
    // No tap has highlighted the row, so it is selected here. The distance from the start is the
    // row number: the third item gives 2.
    tableView()->selectRow({0, static_cast<int>(found - menuItems_.begin())}, false,
                           ui::TableScrollPosition::None);
    return true;
}

void ZKILeftMenuViewController::openRecentsDelegateHandler() {
    // Stored first, so that the key is already in place when Home opens and the tabs reload.
    ZKUDefaults::setTabModelKey(std::string(kRecentsTabKey));
    openItemNamed(ui::L("Home"));
    if (auto delegate = leftDelegate_.lock()) delegate->reloadHome();
}

void ZKILeftMenuViewController::openFavoritesDelegateHandler() {
    // The answer is dropped: while the menu has no such item, for example before its items arrive,
    // the shortcut does nothing.
    openItemNamed(ui::L("Favorte_menu_left"));
}

void ZKILeftMenuViewController::openSearchDelegateHandler() {
    if (auto delegate = leftDelegate_.lock()) delegate->openSearchView();
}

void ZKILeftMenuViewController::closeLeftMenuDelegateHandler() {
    if (auto delegate = leftDelegate_.lock()) delegate->closeMenuleft();
}

// ---- Tips -------------------------------------------------------------------------------------

std::shared_ptr<ui::View> ZKILeftMenuViewController::viewForAnchor(int kind) {
    // Podcasts, charts, favourites and settings point at rows 2 to 5.
    if (kind < kTipPodcasts || kind > kTipSettings) return nullptr;
    // The row comes from a fixed offset, not from the item's name: kind 0 gives row 2 and kind 3
    // gives row 5. A change in the order of the root menu needs a change here as well.
    return tableView()->cellForRow({0, kind + 2});
}
