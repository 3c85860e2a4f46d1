/*
 * Shows the service's own account: a fixed bundle picture and a name from ZKUDefaults. The picture
 * is set once by the nib builder; setupView() only hides it, schedules the base class's style to
 * show it again, and fills the label.
 */
#include "screens/account/ZKITypeOrbelinLogin.h"

#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "services/ZKUDefaults.h"

void ZKITypeOrbelinLogin::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        auto& account = dynamic_cast<ZKITypeOrbelinLogin&>(*owner);
        auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 180, 80});
        account.pictureImageView_ =
            addPictureImageView(*content, "typeOrbelin", ui::ImageCatalog::named("login_profile"));
        account.nameLabel_ = addNameLabel(*content, "typeOrbelin");
        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

std::shared_ptr<ZKITypeOrbelinLogin> ZKITypeOrbelinLogin::make(const ui::Rect& frame) {
    auto account = std::make_shared<ZKITypeOrbelinLogin>(frame);
    account->loadNib(kNibName, Attach::Expanding);
    return account;
}

void ZKITypeOrbelinLogin::setupView() {
    if (auto image = pictureImageView()) image->setHidden(true);
    scheduleDefineStyle();
    auto name = ZKUDefaults::loginUserName();
    // Only an absent name falls back to the e-mail; a name stored as an empty string is kept and
    // leaves the label blank.
    if (!name) name = ZKUDefaults::loginUserEmail();
    if (auto label = nameLabel()) label->setText(name.value_or(""));
}
