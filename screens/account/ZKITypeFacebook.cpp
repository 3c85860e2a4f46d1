/*
 * Builds the account view of a Facebook sign-in and fills it. The nib builder stores weak
 * references to the picture and label in its owner, so registerScenes() has to come before make().
 * setupView() then starts two independent things: a graph request that sets the name, and the base
 * class's delayed style, which unhides the picture.
 */
#include "screens/account/ZKITypeFacebook.h"

#include <nlohmann/json.hpp>

#include "platform/SharedFrom.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/controllers/Nib.h"

void ZKITypeFacebook::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        auto& account = dynamic_cast<ZKITypeFacebook&>(*owner);
        auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 180, 80});
        auto picture = sdk::Sdks::shared()->social->makeProfilePictureView();
        picture->setTestId("typeFacebook.pictureView");
        placePicture(*content, picture);
        account.pictureView_ = picture;
        account.nameLabel_ = addNameLabel(*content, "typeFacebook");
        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

std::shared_ptr<ZKITypeFacebook> ZKITypeFacebook::make(const ui::Rect& frame) {
    auto account = std::make_shared<ZKITypeFacebook>(frame);
    account->loadNib(kNibName, Attach::Plain);
    if (auto picture = account->pictureView()) picture->setHidden(true);
    return account;
}

void ZKITypeFacebook::setupView() {
    const auto weak = platform::weakFrom(this);
    // The answer may come after this view has been replaced, so the callback holds it weakly and
    // drops the name then.
    requestUserName([weak](const std::string& name) {
        const auto self = weak.lock();
        if (!self) return;
        if (auto label = self->nameLabel()) label->setText(name);
    });
    scheduleDefineStyle();
}

void ZKITypeFacebook::requestUserName(std::function<void(const std::string& name)> onName) {
    sdk::Sdks::shared()->social->graphRequest(
        kGraphPath, nlohmann::json::object(),
        [onName = std::move(onName)](const std::optional<nlohmann::json>& answer, const std::string& error) {
            if (!error.empty() || !answer || !answer->is_object()) return;
            const auto name = answer->find("name");
            // get<std::string>() throws on other JSON types, so a null or numeric name ends here
            // and onName isn't called.
            if (name == answer->end() || !name->is_string()) return;
            onName(name->get<std::string>());
        });
}
