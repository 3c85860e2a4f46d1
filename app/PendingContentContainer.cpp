/*
 * Shows the name of the requested content in a heading and records every request. The requests
 * that change the content go through show(), which records, stores the name and updates the
 * heading; the search, reload and back requests are recorded only. The view is built in code by
 * loadView, and the log is shared by all containers.
 */
#include "app/PendingContentContainer.h"

#include "app/PendingMenuItem.h"
#include "app/kit/LabelStyle.h"
#include "app/kit/OrbelinColors.h"
#include "app/kit/ZKIQuickSandBoldLabel.h"
#include "app/kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"

namespace {

using ui::Edge;

// A request without content is logged with an empty argument object, not with an empty "content"
// entry.
void record(const char* request, const std::string& content = {}) {
    auto arguments = nlohmann::json::object();
    if (!content.empty()) arguments["content"] = content;
    PendingContentContainer::requestLog()->record("container", request, std::move(arguments));
}

}  // namespace

std::shared_ptr<PendingContentContainer::RequestLog> PendingContentContainer::requestLog() {
    return platform::SharedInstance<RequestLog>::get([] { return std::make_shared<RequestLog>(); });
}

void PendingContentContainer::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<PendingContentContainer>(storyboard, kSceneIdentifier);
}

void PendingContentContainer::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 400});
    root->setTestId("container");
    root->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto heading = LabelStyle{kQuicksandBold, 22, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
                       .make<ZKIQuickSandBoldLabel>("container.heading", "");
    root->addSubview(heading);
    heading->pin(Edge::Leading, 24);
    heading->pin(Edge::Trailing, 24);
    // Lifting the heading's centre by 24 centres heading and text as one block: 30 + 8 + 40 is 78
    // high, so the heading's centre lies 39 - 15 = 24 above the middle. In the initial height of
    // 400 the block runs from 161 to 239.
    heading->pin(Edge::CenterY, -24);
    heading->pin(Edge::Height, 30);
    // The view tree owns the label; the member only observes it, so show() has to lock it before
    // use.
    heading_ = heading;

    auto text = LabelStyle{kQuicksandRegular, 15, OrbelinColors::letterRadionAlarmColor(),
                           ui::TextAlignment::Center, 0}
                    .make<ZKIQuickSandRegularLabel>(
                        "container.text", ui::L("Your radios, podcasts and charts will be listed here."));
    root->addSubview(text);
    text->pin(Edge::Leading, 32);
    text->pin(Edge::Trailing, 32);
    text->pin(Edge::Top, heading, Edge::Bottom, 8);
    text->pin(Edge::Height, 40);

    setView(root);
}

// Expects text that is already localised, because the same string goes to the log, to content()
// and to the heading.
void PendingContentContainer::show(const std::string& content, const char* request) {
    record(request, content);
    content_ = content;
    if (auto heading = heading_.lock()) heading->setText(content);
}

void PendingContentContainer::openHomeWithDelegate() {
    show(ui::L("Home"), "openHomeWithDelegate");
}

// The item is dereferenced unchecked, so it must not be null.
void PendingContentContainer::openMenuItemsWithMenuItem(const std::shared_ptr<PendingMenuItem>& item) {
    show(item->name(), "openMenuItemsWithMenuItem");
}

void PendingContentContainer::openSettings() {
    show(ui::L("Preferences"), "openSettings");
}

void PendingContentContainer::openFavoritesWithDelegate() {
    show(ui::L("Favorte_menu_left"), "openFavoritesWithDelegate");
}

void PendingContentContainer::showSearchViewWithDelegate() {
    record("showSearchViewWithDelegate");
}

// The request is recorded before the completion runs, so whatever the completion records comes
// after it in the log.
void PendingContentContainer::hideSearchView(const std::function<void()>& completion) {
    record("hideSearchView");
    if (completion) completion();
}

void PendingContentContainer::reloadHome() {
    record("reloadHome");
}

void PendingContentContainer::goBack() {
    record("goBack");
}
