#pragma once
// The account view of the service's own account: the nib's picture and the stored name, or the
// stored e-mail when there is no name, or nothing. Content from the nib "ZKITypeOrbelinLogin"
// (registerScenes(), called by screens::registerScreenScenes()), pinned to all edges. Test ids:
// "typeOrbelin.nameLabel", "typeOrbelin.pictureImageView".
//
// Main thread only.

#include <memory>

#include "platform/ui/views/ImageView.h"
#include "screens/account/ZKITypeLoginView.h"

class ZKITypeOrbelinLogin : public ZKITypeLoginView {
public:
    static constexpr const char* kNibName = "ZKITypeOrbelinLogin";

    using ZKITypeLoginView::ZKITypeLoginView;
    static void registerScenes();
    static std::shared_ptr<ZKITypeOrbelinLogin> make(const ui::Rect& frame);

    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::ImageView> pictureImageView() const { return pictureImageView_.lock(); }

    void setupView() override;

protected:
    std::shared_ptr<ui::View> picture() const override { return pictureImageView(); }

private:
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::ImageView> pictureImageView_;
};
