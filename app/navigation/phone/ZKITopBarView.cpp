#include "app/navigation/phone/ZKITopBarView.h"

#include "app/tips/ZKITutorialManager.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "platform/SharedFrom.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Animation.h"
#include "services/ZKUSearchManager.h"

namespace {

using ui::Edge;

constexpr double kTopBarButtonSize = 44;

std::shared_ptr<ui::Button> iconButton(const char* testId, const char* image) {
    auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, kTopBarButtonSize, kTopBarButtonSize});
    button->setTestId(testId);
    button->setImage(ui::ImageCatalog::named(image));
    // A 24-point icon in the middle of a 44-point target.
    button->setImageEdgeInsets({10, 10, 10, 10});
    return button;
}

}  // namespace

std::shared_ptr<ZKITopBarView> ZKITopBarView::make() {
    auto bar = std::make_shared<ZKITopBarView>(ui::Rect{0, 0, 320, kHeight});
    bar->build();
    return bar;
}

void ZKITopBarView::build() {
    setTestId("topBar");
    setBackgroundColor(OrbelinColors::mainRedColor());
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    const auto weak = platform::weakFrom(this);

    menuButton_ = iconButton("topBar.menuButton", "menu_button");
    addSubview(menuButton_);
    menuButton_->pin(Edge::Leading, 4);
    menuButton_->pin(Edge::CenterY);
    menuButton_->pin(Edge::Width, kTopBarButtonSize);
    menuButton_->pin(Edge::Height, kTopBarButtonSize);
    menuButton_->addTarget(ui::TouchUpInside, weak, &ZKITopBarView::menuButtonPressed);

    searchButton_ = iconButton("topBar.searchButton", "search_white");
    addSubview(searchButton_);
    searchButton_->pin(Edge::Trailing, 4);
    searchButton_->pin(Edge::CenterY);
    searchButton_->pin(Edge::Width, kTopBarButtonSize);
    searchButton_->pin(Edge::Height, kTopBarButtonSize);
    searchButton_->addTarget(ui::TouchUpInside, weak, &ZKITopBarView::searchButtonPressed);

    titleLabel_ = LabelStyle{kQuicksandBold, 18, ui::Color::white(), ui::TextAlignment::Center}
                      .make<ZKIQuickSandBoldLabel>("topBar.titleLabel", ui::L("Home"));
    addSubview(titleLabel_);
    titleLabel_->pin(Edge::Leading, menuButton_, Edge::Trailing, 4);
    titleLabel_->pin(Edge::Trailing, searchButton_, Edge::Leading, 4);
    titleLabel_->pin(Edge::Top);
    titleLabel_->pin(Edge::Bottom);

    // The search field takes the place of the title and the search button.
    searchBarView_ = std::make_shared<ui::View>(ui::Rect{52, 0, 268, kHeight});
    searchBarView_->setTestId("topBar.searchBarView");
    addSubview(searchBarView_);
    searchBarView_->pin(Edge::Leading, menuButton_, Edge::Trailing, 4);
    searchBarView_->pin(Edge::Trailing, 4);
    searchBarView_->pin(Edge::Top);
    searchBarView_->pin(Edge::Bottom);
    searchBar_ = std::make_shared<ui::SearchBar>(ui::Rect{0, 0, 264, kHeight});
    searchBar_->setTestId("topBar.searchBar");
    searchBar_->setPlaceholder(ui::L("Search all radios"));
    searchBar_->setShowsCancelButton(true);
    searchBarView_->addSubview(searchBar_);
    searchBar_->pinEdges({4, 0, 4, 0});

    searchBarView_->setAlpha(0);
    searchBarView_->setHidden(true);
    searchBar_->cancelButtonClicked = [weak](ui::SearchBar&) {
        if (auto self = weak.lock()) self->hideSearchPanel();
    };
    searchBar_->textDidChange = [](ui::SearchBar&, const std::string& text) {
        ZKUSearchManager::sharedInstance()->requestSearchWithStr(text, nullptr);
    };
}

void ZKITopBarView::menuButtonPressed() {
    ZKITutorialManager::sharedInstance()->actionDone(ZKITutorialDelegate::kTipMenuButton);
    if (auto delegate = delegate_.lock()) delegate->menuButtonPressed();
}

void ZKITopBarView::openSearchPanel() {
    ZKITutorialManager::sharedInstance()->actionDone(ZKITutorialDelegate::kTipSearch);
    searchBarView_->setHidden(false);
    searchBar_->becomeFirstResponder();
    ui::animate(kFadeDuration, [this] {
        layoutIfNeeded();
        searchButton_->setAlpha(0);
        titleLabel_->setAlpha(0);
        searchBarView_->setAlpha(1);
    });
    if (auto delegate = delegate_.lock()) delegate->searchButtonPressed();
}

void ZKITopBarView::restoreSearchButtonState() {
    searchBar_->resignFirstResponder();
    const std::weak_ptr container(searchBarView_);
    ui::animate(
        kFadeDuration,
        [this] {
            layoutIfNeeded();
            titleLabel_->setAlpha(1);
            searchButton_->setAlpha(1);
            searchBarView_->setAlpha(0);
        },
        [container](bool) {
            if (auto view = container.lock()) view->setHidden(true);
        });
    searchBar_->setText("");
}

void ZKITopBarView::hideSearchPanel() {
    if (auto delegate = delegate_.lock()) delegate->hideSearchView();
}

void ZKITopBarView::hideKeyboard() {
    searchBar_->resignFirstResponder();
}
