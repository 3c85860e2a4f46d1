/*
 * Lays a search bar over a results view and passes the typed text straight to the shared search
 * manager; answers do not come back through this class. The delegate has to be set before the view
 * loads, because viewDidLoad hands it to the results once and a later setDelegate would not reach
 * them.
 */
#include "app/navigation/tablet/ZKISearchViewController.h"

#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "services/ZKUSearchManager.h"

void ZKISearchViewController::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKISearchViewController>(storyboard, kSceneIdentifier);
}

void ZKISearchViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 600});
    root->setTestId("search");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto bar = std::make_shared<ui::SearchBar>(ui::Rect{0, 0, 320, kSearchBarHeight});
    bar->setTestId("search.searchBar");
    root->addSubview(bar);
    bar->pin(ui::Edge::Top);
    bar->pin(ui::Edge::Leading);
    bar->pin(ui::Edge::Trailing);
    bar->pin(ui::Edge::Height, kSearchBarHeight);
    searchBar_ = bar;

    auto results = ZKISearchView::make({0, kSearchBarHeight, 320, 600 - kSearchBarHeight});
    root->addSubview(results);
    results->pin(ui::Edge::Top, bar, ui::Edge::Bottom);
    results->pin(ui::Edge::Leading);
    results->pin(ui::Edge::Trailing);
    results->pin(ui::Edge::Bottom);
    searchView_ = results;

    setView(root);
}

void ZKISearchViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto bar = searchBar();
    // The handler captures nothing, so the bar does not hold the screen. No text is filtered or
    // delayed here: clearing the field sends a request with an empty string too.
    bar->textDidChange = [](ui::SearchBar&, const std::string& text) {
        ZKUSearchManager::sharedInstance()->requestSearchWithStr(text, nullptr);
    };
    bar->cancelButtonClicked = [](ui::SearchBar&) {};
    if (const auto results = searchView()) {
        results->setMainDelegate(delegate());
        results->hideBackgroundView();
    }
    bar->setPlaceholder(ui::L("Search all radios"));
}

void ZKISearchViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Done on appearing rather than on loading, since a field can take the keyboard only once it
    // is in a window.
    searchBar()->becomeFirstResponder();
}

void ZKISearchViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    searchBar()->resignFirstResponder();
}
