/*
 * Shows the stored name and picture of a Google sign-in. The nib starts with an empty image view;
 * setupView() fills it and the label from ZKUDefaults, then leaves it to the base class's delayed
 * style to unhide the picture.
 */
#include "screens/account/ZKITypeGoogleView.h"

#include "platform/services/ImageLoader.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "services/ZKUDefaults.h"

void ZKITypeGoogleView::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        auto& account = dynamic_cast<ZKITypeGoogleView&>(*owner);
        auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 180, 80});
        account.pictureImageView_ = addPictureImageView(*content, "typeGoogle", ui::Image());
        account.nameLabel_ = addNameLabel(*content, "typeGoogle");
        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

std::shared_ptr<ZKITypeGoogleView> ZKITypeGoogleView::make(const ui::Rect& frame) {
    auto account = std::make_shared<ZKITypeGoogleView>(frame);
    account->loadNib(kNibName, Attach::Expanding);
    return account;
}

void ZKITypeGoogleView::setupView() {
    const auto image = pictureImageView();
    const auto placeholder = ui::ImageCatalog::named(kPlaceholderImage);
    if (image) {
        // Hidden until defineStyle() has rounded it, so the square picture isn't seen first.
        image->setHidden(true);
        // A missing address and an empty one are treated alike: the placeholder is set directly
        // and no load starts.
        if (const auto address = ZKUDefaults::loginUserPicture(); address && !address->empty()) {
            platform::ImageLoader::shared()->setImage(image, *address, placeholder);
        } else {
            image->setImage(placeholder);
        }
    }
    if (auto label = nameLabel()) label->setText(ZKUDefaults::loginUserName().value_or(""));
    scheduleDefineStyle();
}
