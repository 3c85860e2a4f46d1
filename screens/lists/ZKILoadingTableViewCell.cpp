/*
 * Builds a 320 by 44 row with a centred spinner as a nib and starts the spinner when the row
 * leaves the nib and at each reuse, so a row that hiddenLoading() emptied comes back spinning.
 */
#include "screens/lists/ZKILoadingTableViewCell.h"

#include <vector>

#include "platform/ui/controllers/Nib.h"

void ZKILoadingTableViewCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        using ui::Edge;
        auto cell = std::make_shared<ZKILoadingTableViewCell>(ui::Rect{0, 0, 320, 44});
        auto spinner = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
        spinner->setTestId("loadingCell.loadingIndicator");
        cell->contentView()->addSubview(spinner);
        spinner->pin(Edge::CenterX);
        spinner->pin(Edge::CenterY);
        // The content view owns the spinner and the cell holds it weakly, so in a cell not made
        // here showing and hiding do nothing.
        cell->loadingIndicator_ = spinner;
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

void ZKILoadingTableViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    showLoading();
}

void ZKILoadingTableViewCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    showLoading();
}

void ZKILoadingTableViewCell::hiddenLoading() {
    if (const auto spinner = loadingIndicator()) spinner->setHidden(true);
}

void ZKILoadingTableViewCell::showLoading() {
    if (const auto spinner = loadingIndicator()) {
        spinner->setHidden(false);
        spinner->startAnimating();
    }
}
