#include "app/navigation/tablet/ZKIMainViewController_iPad.h"

#include <algorithm>
#include <variant>

#include "ads/AdServicesManager.h"
#include "app/launch/ZKIInterfaceManager.h"
#include "app/navigation/phone/ZKILeftMenuViewController.h"
#include "app/tips/ZKITutorialManager.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIPopUpViewController.h"
#include "platform/Log.h"
#include "platform/SharedFrom.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Appearance.h"
#include "platform/ui/resources/Localization.h"
#include "screens/lists/ZKILeftMenuItemCell.h"
#include "screens/menu/ZKILeftMenu.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "services/ZKUDefaults.h"

namespace {

using ui::Edge;

}  // namespace

void ZKIMainViewController_iPad::registerScenes(const std::string& storyboard) {
    auto segues = baseSegues(ZKIGlobalPlayerViewController_iPad::kSceneIdentifier);
    // The panel first: opening the home screen closes it.
    segues.push_back(ui::SegueDescription::embed(kMenuSegue, ZKIMenuViewController_iPad::kSceneIdentifier,
                                                 "main.menuContainer"));
    segues.push_back(ui::SegueDescription::embed(
        kContainerSegue, ZKIContainerViewController::kSceneIdentifier, "main.container"));
    ui::Storyboard::registerScene(storyboard, kSceneIdentifier,
                                  {.make = [] { return std::make_shared<ZKIMainViewController_iPad>(); },
                                   .loadView = nullptr,
                                   .segues = std::move(segues),
                                   .initial = true});
    registerEmbeddedScenes(storyboard);
    ZKIGlobalPlayerViewController_iPad::registerScenes(storyboard);
    ZKIContainerViewController::registerScenes(storyboard);
    ZKIMenuViewController_iPad::registerScenes(storyboard);
}

// ---- The screen -------------------------------------------------------------------------------

void ZKIMainViewController_iPad::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 1024, 748});
    root->setTestId("main");
    root->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    // In front of everything: the panel hides under it while closed.
    auto menus = std::make_shared<ui::View>(ui::Rect{0, 0, kMenuWidth, 748});
    menus->setTestId("main.menusView");
    menus->setBackgroundColor(OrbelinColors::statusBackgroundColor());
    root->addSubview(menus);
    menus->pin(Edge::Leading);
    menus->pin(Edge::Top);
    menus->pin(Edge::Bottom);
    menus->pin(Edge::Width, kMenuWidth);
    menusView_ = menus;

    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, kMenuWidth, 748});
    table->setTestId("main.menuTableView");
    table->setBackgroundColor(ui::Color::clear());
    table->setRowHeight(kMenuRowHeight);
    menus->addSubview(table);
    table->pinEdges();
    menuTableView_ = table;

    // The player: a column at the right edge, the whole height.
    auto player = std::make_shared<ui::View>(ui::Rect{1024 - kPlayerWidth, 0, kPlayerWidth, 748});
    player->setTestId("main.playerContainer");
    root->insertSubviewBelow(player, *menus);
    player->pin(Edge::Top);
    player->pin(Edge::Trailing);
    player->pin(Edge::Bottom);
    player->pin(Edge::Width, kPlayerWidth);

    // The content side, between the menu and the player, over the banner.
    const double contentWidth = 1024 - kMenuWidth - kPlayerWidth;
    auto pub = std::make_shared<ui::View>(ui::Rect{kMenuWidth, 658, contentWidth, kBannerHeight});
    pub->setTestId("main.pubContainer");
    root->insertSubviewBelow(pub, *menus);
    pub->pin(Edge::Leading, kMenuWidth);
    pub->pin(Edge::Trailing, player, Edge::Leading);
    pub->pin(Edge::Bottom);
    auto pubHeight = pub->pin(Edge::Height, kBannerHeight);

    auto content = std::make_shared<ui::View>(ui::Rect{kMenuWidth, 0, contentWidth, 658});
    content->setTestId("main.container");
    root->insertSubviewBelow(content, *menus);
    content->pin(Edge::Top);
    content->pin(Edge::Leading, kMenuWidth);
    content->pin(Edge::Trailing, player, Edge::Leading);
    content->pin(Edge::Bottom, pub, Edge::Top);

    // Over the content, from the menu's edge; closed, it lies under the menu.
    auto host = std::make_shared<ui::View>(ui::Rect{kMenuWidth - ZKIMenuViewController_iPad::kWidth, 0,
                                                    ZKIMenuViewController_iPad::kWidth, 658});
    host->setTestId("main.menuContainer");
    root->insertSubviewBelow(host, *menus);
    host->pin(Edge::Top);
    host->pin(Edge::Bottom, pub, Edge::Top);
    auto horizontalSpace =
        host->pin(Edge::Leading, menus, Edge::Trailing, -ZKIMenuViewController_iPad::kWidth);
    horizontalSpace->setIdentifier("main.menuContainerHorizontalSpace");
    auto width = host->pin(Edge::Width, ZKIMenuViewController_iPad::kWidth);
    width->setIdentifier("main.menuContainerWidth");
    menuContainer_ = host;
    menuContainerWidth_ = width;
    menuContainerHorizontalSpace_ = horizontalSpace;

    // The message banner shows over the content and the panel alike.
    auto popUp = std::make_shared<ui::View>(
        ui::Rect{kMenuWidth, 0, contentWidth, ZKIPopUpViewController::kDesignedHeight});
    popUp->setTestId("main.popUpContainer");
    root->insertSubviewBelow(popUp, *menus);
    popUp->pin(Edge::Top);
    popUp->pin(Edge::Leading, kMenuWidth);
    popUp->pin(Edge::Trailing, player, Edge::Leading);
    auto popUpHeight = popUp->pin(Edge::Height, ZKIPopUpViewController::kDesignedHeight);
    popUpHeight->setIdentifier("main.popUpContainerHeight");

    setContainerHeights(pubHeight, popUpHeight);
    setView(root);
}

void ZKIMainViewController_iPad::prepareForSegue(ui::Segue& segue) {
    ZKIUniversalMainViewController::prepareForSegue(segue);
    if (segue.identifier() == kContainerSegue) {
        container_ = segue.destinationAs<ZKIContainerViewController>();
        openHome();
    } else if (segue.identifier() == kMenuSegue) {
        const auto panel = segue.destinationAs<ZKIMenuViewController_iPad>();
        menuViewController_ = panel;
        if (!panel) return;
        panel->setContentDelegate(platform::sharedFrom(this));
        panel->setMenuContainer(menuContainer(), menuContainerWidth_.lock(),
                                menuContainerHorizontalSpace_.lock());
    }
}

void ZKIMainViewController_iPad::viewDidLoad() {
    ZKIUniversalMainViewController::viewDidLoad();
    const auto me = platform::sharedFrom(this);
    ZKIInterfaceManager::sharedInstance()->setDelegate(std::static_pointer_cast<ZKIInterfaceDelegate>(me));
    const auto table = menuTableView();
    table->registerCell(kCellIdentifier, [] { return ZKILeftMenuItemCell::make(); });
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->setTableFooterView(std::make_shared<ui::View>(ui::Rect{}));
    const std::weak_ptr weak(me);
    std::make_shared<ZKILeftMenu>()->subMenusWithCompletionBlock(
        [weak](const ZKIMenuItem::SubMenus& subMenus) {
            const auto self = weak.lock();
            if (!self) return;
            // A tablet's root menu comes in sections; an item alone stands for a section of one.
            Sections sections;
            for (const auto& subMenu : subMenus) {
                if (const auto* item = std::get_if<std::shared_ptr<ZKIMenuItem>>(&subMenu)) {
                    sections.push_back({*item});
                } else {
                    sections.push_back(std::get<ZKIMenuItem::Section>(subMenu));
                }
            }
            self->showMenuItems(std::move(sections));
        },
        nullptr);
    indexSelectedMenu_ = -1;
    ui::Appearance::setColor("TableViewCell.backgroundColor", ui::Color::clear());
    activeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationDidBecomeActiveNotification, [weak](const platform::Notification&) {
            if (const auto self = weak.lock())
                ZKITutorialManager::sharedInstance()->pageDidAppear(ZKITutorialManager::kPageMain, self);
        });
}

void ZKIMainViewController_iPad::viewDidLayoutSubviews() {
    ZKIUniversalMainViewController::viewDidLayoutSubviews();
    // The sections spread over the menu's height, which follows the window's: the menu is laid out
    // first, as its table gets its height only then.
    if (const auto menus = menusView()) menus->layoutIfNeeded();
    const auto table = menuTableView();
    if (!table || table->bounds().size.height == laidOutHeight_) return;
    laidOutHeight_ = table->bounds().size.height;
    table->reloadData();
}

void ZKIMainViewController_iPad::showMenuItems(Sections sections) {
    menuItems_ = std::move(sections);
    if (!menuItems_.empty()) menuTableView()->reloadData();
}

void ZKIMainViewController_iPad::setIndexSelectedMenu(int index) {
    indexSelectedMenu_ = index;
    if (const auto table = menuTableView()) table->reloadData();
}

// ---- Menu -------------------------------------------------------------------------------------

int ZKIMainViewController_iPad::indexFromIndexPath(ui::IndexPath indexPath) const {
    int index = -1;
    if (indexPath.section >= 0) {
        index = indexPath.row;
        for (int section = 0; section < indexPath.section && section < static_cast<int>(menuItems_.size());
             ++section)
            index += static_cast<int>(menuItems_[static_cast<std::size_t>(section)].size());
    }
    platform::logDebug("session: %ld; row: %ld; count:%ld", static_cast<long>(indexPath.section),
                       static_cast<long>(indexPath.row), static_cast<long>(index));
    return index;
}

double ZKIMainViewController_iPad::heightForSection(int) {
    const auto table = menuTableView();
    if (!table || menuItems_.size() < 2) return 0;
    std::size_t rows = 0;
    for (const auto& section : menuItems_) rows += section.size();
    const double left = table->bounds().size.height - table->rowHeight() * static_cast<double>(rows);
    return std::max(0.0, left / static_cast<double>(menuItems_.size() - 1));
}

int ZKIMainViewController_iPad::numberOfSections(ui::TableView&) {
    return static_cast<int>(menuItems_.size());
}

int ZKIMainViewController_iPad::numberOfRows(ui::TableView&, int section) {
    return static_cast<int>(menuItems_.at(static_cast<std::size_t>(section)).size());
}

std::shared_ptr<ui::TableViewCell> ZKIMainViewController_iPad::cellForRow(ui::TableView& table,
                                                                          ui::IndexPath indexPath) {
    const auto cell =
        std::static_pointer_cast<ZKILeftMenuItemCell>(table.dequeue(kCellIdentifier, indexPath));
    cell->nameOutlets(table.testId() + ".row." + std::to_string(indexPath.section) + "." +
                      std::to_string(indexPath.row));
    cell->configureWithMenuItem(menuItems_.at(static_cast<std::size_t>(indexPath.section))
                                    .at(static_cast<std::size_t>(indexPath.row)));
    cell->updateToSelected(indexFromIndexPath(indexPath) == indexSelectedMenu_);
    return cell;
}

std::shared_ptr<ui::View> ZKIMainViewController_iPad::viewForHeader(ui::TableView& table, int section) {
    if (section == 0) return nullptr;
    auto header =
        std::make_shared<ui::View>(ui::Rect{0, 0, table.bounds().size.width, heightForSection(section)});
    header->setBackgroundColor(ui::Color::clear());
    return header;
}

double ZKIMainViewController_iPad::heightForHeader(ui::TableView&, int section) {
    return section == 0 ? 0 : heightForSection(section);
}

void ZKIMainViewController_iPad::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    const int index = indexFromIndexPath(indexPath);
    if (index == indexSelectedMenu_) {
        if (const auto panel = menuViewController()) panel->closeMenu();
        setIndexSelectedMenu(-1);
        return;
    }
    setIndexSelectedMenu(index);
    openMenuItem(menuItems_.at(static_cast<std::size_t>(indexPath.section))
                     .at(static_cast<std::size_t>(indexPath.row)));
}

bool ZKIMainViewController_iPad::respondsToSelector(std::string_view selector) const {
    return selector == "menuDidClose" || selector == "openListPodcastEpisodes:" ||
           selector == "hideSearchView:" || selector == "numberOfSectionsInTableView:" ||
           selector == "tableView:viewForHeaderInSection:" ||
           selector == "tableView:heightForHeaderInSection:" ||
           selector == "tableView:didSelectRowAtIndexPath:" ||
           ZKIUniversalMainViewController::respondsToSelector(selector);
}

void ZKIMainViewController_iPad::openMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    const auto& name = item->menuItemName();
    ZKITutorialManager::sharedInstance()->actionDone(ZKILeftMenuViewController::tipActionFor(name));
    const auto panel = menuViewController();
    if (name == ui::L("Radios") || name == ui::L("Podcasts") || name == ui::L("Tops")) {
        AdServicesManager::shareInstance()->showInterstitial(
            ZKILeftMenuViewController::interstitialKindFor(name));
        if (panel) panel->openListWithMenuItem(item);
    } else if (name == ui::L("Favorte_menu_left")) {
        if (panel) panel->openListWithMenuItem(item);
    } else if (name == ui::L("Preferences")) {
        if (panel) panel->openSettings();
    } else if (name == ui::L("Search")) {
        if (panel) panel->openSearch();
    } else {
        openHome();
    }
    currentMenuItem_ = name;
}

void ZKIMainViewController_iPad::openHome() {
    if (const auto panel = menuViewController()) panel->closeMenu();
    if (const auto container = containerViewController())
        container->openHomeWithDelegate(platform::sharedFrom(this));
}

void ZKIMainViewController_iPad::menuDidClose() {
    setIndexSelectedMenu(-1);
}

void ZKIMainViewController_iPad::openListPodcastEpisodes(const std::shared_ptr<ENTPodcast>& podcast) {
    if (const auto panel = menuViewController())
        panel->openListWithMenuItem(ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast));
}

void ZKIMainViewController_iPad::hideSearchView(std::function<void()> completion) {
    if (completion) completion();
}

// ---- Links and shortcuts ----------------------------------------------------------------------

std::optional<std::pair<ui::IndexPath, int>> ZKIMainViewController_iPad::find(const std::string& name) const {
    int position = 0;
    for (std::size_t section = 0; section < menuItems_.size(); ++section) {
        const auto& items = menuItems_[section];
        for (std::size_t row = 0; row < items.size(); ++row, ++position) {
            if (items[row]->menuItemName() == name)
                return std::pair{ui::IndexPath{static_cast<int>(section), static_cast<int>(row)}, position};
        }
    }
    return std::nullopt;
}

void ZKIMainViewController_iPad::openRecentsDelegateHandler() {
    ZKUDefaults::setTabModelKey(std::string(kRecentsTabKey));
    openHome();
    if (const auto container = containerViewController()) container->reloadHome();
}

void ZKIMainViewController_iPad::openFavoritesDelegateHandler() {
    const auto found = find(ui::L("Favorte_menu_left"));
    if (!found) return;
    const auto& item = menuItems_[static_cast<std::size_t>(found->first.section)]
                                 [static_cast<std::size_t>(found->first.row)];
    if (const auto panel = menuViewController()) panel->openListWithMenuItem(item);
    currentMenuItem_ = item->menuItemName();
    setIndexSelectedMenu(found->second);
}

void ZKIMainViewController_iPad::openSearchDelegateHandler() {
    const auto found = find(ui::L("Search"));
    if (!found) return;
    if (const auto panel = menuViewController()) panel->openSearch();
    currentMenuItem_ = ui::L("Search");
    setIndexSelectedMenu(found->second);
}

// ---- Tips -------------------------------------------------------------------------------------

std::shared_ptr<ui::View> ZKIMainViewController_iPad::cellNamed(const std::string& name) const {
    const auto found = find(name);
    const auto table = menuTableView();
    return found && table ? table->cellForRow(found->first) : nullptr;
}

std::shared_ptr<ui::View> ZKIMainViewController_iPad::viewForAnchor(int kind) {
    if (auto anchor = ZKIUniversalMainViewController::viewForAnchor(kind)) return anchor;
    switch (kind) {
        case kTipPodcasts:
            return cellNamed(ui::L("Podcasts"));
        case kTipCharts:
            return cellNamed(ui::L("Tops"));
        case kTipFavorites:
            return cellNamed(ui::L("Favorte_menu_left"));
        case kTipSettings:
            return cellNamed(ui::L("Preferences"));
        case kTipSearch:
            return cellNamed(ui::L("Search"));
        default:
            // No menu button on a tablet.
            return nullptr;
    }
}
