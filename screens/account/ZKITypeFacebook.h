#pragma once
// The account view of a Facebook sign-in: the social SDK's profile picture view and the name its
// graph request "me" answers. The picture is hidden until the style comes; a graph request that
// fails (or answers no "name") leaves the name as the nib has it, empty. Content from the nib
// "ZKITypeFacebook" (registerScenes(), called by screens::registerScreenScenes()), added as a plain
// subview. Test ids: "typeFacebook.nameLabel", "typeFacebook.pictureView".
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "screens/account/ZKITypeLoginView.h"

class ZKITypeFacebook : public ZKITypeLoginView {
public:
    static constexpr const char* kNibName = "ZKITypeFacebook";
    static constexpr const char* kGraphPath = "me";

    using ZKITypeLoginView::ZKITypeLoginView;
    static void registerScenes();
    static std::shared_ptr<ZKITypeFacebook> make(const ui::Rect& frame);

    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::View> pictureView() const { return pictureView_.lock(); }

    void setupView() override;

    // The social SDK's graph request "me"; `onName` hears the answer's "name" when the request
    // succeeds with one, and nothing else.
    static void requestUserName(std::function<void(const std::string& name)> onName);

protected:
    std::shared_ptr<ui::View> picture() const override { return pictureView(); }

private:
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::View> pictureView_;
};
