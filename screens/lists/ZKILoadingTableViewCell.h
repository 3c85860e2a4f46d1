#pragma once
// The row that says more is loading: a grey spinner in its middle, spinning from the row's load and
// again every time the row is reused. No screen shows it yet.
//
// The nib "ZKILoadingTableViewCell" (registerScenes()). Test id of the spinner:
// "loadingCell.loadingIndicator".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/lists/TableView.h"

class ZKILoadingTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ZKILoadingTableViewCell";

    using ui::TableViewCell::TableViewCell;

    static void registerScenes();

    std::shared_ptr<ui::ActivityIndicator> loadingIndicator() const { return loadingIndicator_.lock(); }

    // Hides the spinner (until the row is reused).
    void hiddenLoading();

    void awakeFromNib() override;
    void prepareForReuse() override;

private:
    void showLoading();

    std::weak_ptr<ui::ActivityIndicator> loadingIndicator_;
};
