#pragma once
// The row of every catalogue list and of the search results: a menu item's artwork, title and
// subtitle (or its name alone in one label when it has no image), the rank of a chart song over its
// artwork, and at its trailing edge what the item's accessoryKind() asks for:
//
//   kind                     arrow   favourite toggle                     streamableObject()
//   0 (sub-list)             shown   hidden                               none
//   1, playable row          hidden  shown, filled when a favourite       the row's object
//   1, podcast row           hidden  shown, filled when a favourite       the podcast
//   1, any other row         hidden  hidden                               none
//   2 (nothing)              hidden  hidden                               none
//
// The artwork, in this order of precedence:
// - the item's image name: a file address of one of the application's own folders (documents,
//   caches, resources) gives the PNG, JPEG, GIF or WebP image in that file; any other text names an
//   image of the application's resources. A name that gives no image (unknown, a path, "..", a file
//   elsewhere or not an image) shows the placeholder "listPlaceholder", never another file;
// - else the item's address, loaded by the image loader over the placeholder "listPlaceholder";
// - else a playable row shows "listPlaceholder" and any other row no image.
//
// The toggle adds the object to the favourites or removes it (synchronised with the service) and
// tells the delegate when it implements the matching operation; the toggle's image changes when the
// list redraws on the favourites notification, not here.
//
// The row is the nib "ZKIMenuItemCell" (registerScenes()); its outlets' test ids are "menuItemCell.NAME"
// until nameOutlets() gives them a row's prefix. Right to left, the arrow is mirrored.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the favourites manager throws.

#include <memory>
#include <string>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/resources/Image.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "screens/lists/ZKICellProtocol.h"
#include "screens/lists/ZKIMenuItemCellDelegate.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIMenuItemCell : public ui::TableViewCell, public ZKICellProtocol {
public:
    static constexpr const char* kNibName = "ZKIMenuItemCell";
    static constexpr double kRowHeight = 64;
    static constexpr const char* kPlaceholderImage = "listPlaceholder";
    static constexpr const char* kSelectedFavoriteImage = "menu_selected_favorite";
    static constexpr const char* kUnselectedFavoriteImage = "menu_unselected_favorite";
    static constexpr const char* kDisclosureImage = "menuDisclosure";

    using ui::TableViewCell::TableViewCell;

    static void registerScenes();
    // A new row from the nib.
    static std::shared_ptr<ZKIMenuItemCell> fromNib();

    // The image a row's image name stands for (see above): never a file outside the application's
    // folders, the placeholder when the name gives no image.
    static ui::Image imageForResourceName(const std::string& name);

    // "configureCellWithMenuItem:forRow:"
    void configureCellWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item, int row);
    // The favourite toggle's action.
    void favoriteButtonAction();
    // "configCellWithTitle:"
    void configCellWithTitle(const std::string& title);
    // Test ids "<prefix>.itemImage", "<prefix>.itemName", ... for the outlets.
    void nameOutlets(const std::string& prefix);

    // ZKICellProtocol: the title label.
    std::shared_ptr<ui::Label> cellNameLabel() const override { return itemName_.lock(); }

    std::shared_ptr<ui::ImageView> itemImage() const { return itemImage_.lock(); }
    std::shared_ptr<ui::Label> itemName() const { return itemName_.lock(); }
    std::shared_ptr<ui::Label> itemSubTitle() const { return itemSubTitle_.lock(); }
    std::shared_ptr<ui::View> titlesView() const { return titlesView_.lock(); }
    std::shared_ptr<ui::Label> noImageLabel() const { return noImageLabel_.lock(); }
    std::shared_ptr<ui::Label> numberLabel() const { return numberLabel_.lock(); }
    std::shared_ptr<ui::Label> numberShadow() const { return numberShadow_.lock(); }
    std::shared_ptr<ui::Button> favoriteButton() const { return favoriteButton_.lock(); }
    std::shared_ptr<ui::ImageView> disclosureButton() const { return disclosureButton_.lock(); }
    const ui::Rect& initialItemNameLabelFrame() const { return initialItemNameLabelFrame_; }

    // What the favourite toggle adds or removes; none when the row has no toggle.
    const std::shared_ptr<ENTStreamableObject>& streamableObject() const { return streamableObject_; }
    std::shared_ptr<ZKIMenuItemCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ZKIMenuItemCellDelegate>& delegate) { delegate_ = delegate; }

    // Clear background, the title's frame remembered, the arrow mirrored right to left.
    void awakeFromNib() override;
    // A running image load is cancelled and the image cleared.
    void prepareForReuse() override;

private:
    // Fills the row with its outlets (the nib's content).
    void build();
    void showImage(const std::shared_ptr<ZKIMenuItem>& item);
    void showAccessory(const ZKIMenuItem& item);

    std::weak_ptr<ui::ImageView> itemImage_;
    std::weak_ptr<ui::Label> itemName_;
    std::weak_ptr<ui::Constraint> itemNameTop_;
    std::weak_ptr<ui::Label> itemSubTitle_;
    std::weak_ptr<ui::View> titlesView_;
    std::weak_ptr<ui::Label> noImageLabel_;
    std::weak_ptr<ui::Label> numberLabel_;
    std::weak_ptr<ui::Label> numberShadow_;
    std::weak_ptr<ui::Button> favoriteButton_;
    std::weak_ptr<ui::ImageView> disclosureButton_;
    std::shared_ptr<ENTStreamableObject> streamableObject_;
    platform::WeakDelegate<ZKIMenuItemCellDelegate> delegate_;
    ui::Rect initialItemNameLabelFrame_;
};
