#pragma once
// The account view of a Google sign-in: the stored picture address loaded through the image loader
// (the bundle image "login_profile" until it comes) and the stored name. Content from the nib
// "ZKITypeGoogleView" (registerScenes(), called by screens::registerScreenScenes()), pinned to all
// edges. Test ids: "typeGoogle.nameLabel", "typeGoogle.pictureImageView".
//
// Main thread only.

#include <memory>

#include "platform/ui/views/ImageView.h"
#include "screens/account/ZKITypeLoginView.h"

class ZKITypeGoogleView : public ZKITypeLoginView {
public:
    static constexpr const char* kNibName = "ZKITypeGoogleView";
    static constexpr const char* kPlaceholderImage = "login_profile";

    using ZKITypeLoginView::ZKITypeLoginView;
    static void registerScenes();
    static std::shared_ptr<ZKITypeGoogleView> make(const ui::Rect& frame);

    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::ImageView> pictureImageView() const { return pictureImageView_.lock(); }

    void setupView() override;

protected:
    std::shared_ptr<ui::View> picture() const override { return pictureImageView(); }

private:
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::ImageView> pictureImageView_;
};
