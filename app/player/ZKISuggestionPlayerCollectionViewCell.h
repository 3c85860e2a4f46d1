#pragma once
// A cover of the full player's suggestions strip (ZKISuggestionsPlayerCollectionView.h): the
// suggestion's artwork filling the cell.
//
// The cell is the nib "ZKISuggestionPlayerCollectionViewCell" (registerScenes()). Test id of its cover:
// "<prefix>.coverImageView" (nameOutlets(); "suggestionCell" at first).
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/ImageView.h"

class ZKISuggestionPlayerCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "ZKISuggestionPlayerCollectionViewCell";

    using ui::CollectionViewCell::CollectionViewCell;

    static void registerScenes();

    std::shared_ptr<ui::ImageView> coverImageView() const { return coverImageView_.lock(); }

    void nameOutlets(const std::string& prefix);

private:
    std::weak_ptr<ui::ImageView> coverImageView_;
};
