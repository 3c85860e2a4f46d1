#pragma once
// A cell of a home tab's grid: a station's or podcast's artwork filling the square, its title on a
// bar along the bottom, and a delete button in the top corner for the tabs that allow deleting. The
// cell of what is playing wears a red frame (leftView, topView, rigthView shown) and a red bar; the
// others a faded grey bar.
//
// The artwork is the station's TV image address (the podcast's image address), loaded by the image
// loader over the placeholder "listPlaceholder"; reuse puts the placeholder back and empties the
// title.
//
// The cell is the nib "ZKITabListCollectionViewCell" (registerScenes()). Test ids of its outlets:
// "<prefix>.coverImageView", "<prefix>.titleLabel", "<prefix>.deleteButton", "<prefix>.bottomView"
// (nameOutlets(); "tabListCell" at first).
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

class ZKITabListCollectionViewCellDelegate : public platform::Protocol {
public:
    // "deleteButtonPressedInStreamableObject:" (optional)
    virtual void deleteButtonPressedInStreamableObject(const std::shared_ptr<ENTStreamableObject>& object) {}
};

class ZKITabListCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "ZKITabListCollectionViewCell";
    static constexpr const char* kPlaceholderImage = "listPlaceholder";
    static constexpr const char* kDeleteImage = "tabListDelete";

    using ui::CollectionViewCell::CollectionViewCell;

    static void registerScenes();
    // A new cell from the nib.
    static std::shared_ptr<ZKITabListCollectionViewCell> fromNib();

    // "configureWith:withDeleteButton:andDelegate:"
    void configureWith(const std::shared_ptr<ENTStreamableObject>& object, bool withDeleteButton,
                       platform::WeakDelegate<ZKITabListCollectionViewCellDelegate> delegate);
    // The playing object's look, and the others'.
    void updateToSelect();
    void updateToUnSelect();
    // "deleteButtonAction:"
    void deleteButtonAction();
    void nameOutlets(const std::string& prefix);

    const std::shared_ptr<ENTStreamableObject>& object() const { return object_; }
    std::shared_ptr<ui::ImageView> coverImageView() const { return coverImageView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Button> deleteButton() const { return deleteButton_.lock(); }
    std::shared_ptr<ui::View> leftView() const { return leftView_.lock(); }
    std::shared_ptr<ui::View> rigthView() const { return rigthView_.lock(); }
    std::shared_ptr<ui::View> topView() const { return topView_.lock(); }
    std::shared_ptr<ui::View> bottomView() const { return bottomView_.lock(); }

    void prepareForReuse() override;
    // The shadow's path follows the cell's size.
    void layoutSubviews() override;

private:
    void build();

    std::weak_ptr<ui::ImageView> coverImageView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Button> deleteButton_;
    std::weak_ptr<ui::View> leftView_;
    std::weak_ptr<ui::View> rigthView_;
    std::weak_ptr<ui::View> topView_;
    std::weak_ptr<ui::View> bottomView_;
    platform::WeakDelegate<ZKITabListCollectionViewCellDelegate> delegate_;
    std::shared_ptr<ENTStreamableObject> object_;
};
