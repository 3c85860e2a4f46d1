#pragma once
// The base of the account views the account header shows (ZKIUserInfoView.h), one per kind of
// sign-in: signed out (ZKITypeLogoutView), own account (ZKITypeOrbelinLogin), Facebook
// (ZKITypeFacebook), Google (ZKITypeGoogleView). Each loads the nib named after its class with itself
// as owner, gives the nib's content view its own size and adds it; all are clear.
//
// The views with a picture hide it until defineStyle(), which setupView() schedules 0.2 s later:
// then it shows, round (corner radius half its height, clipped) with a white border 2 points wide.
//
// Made by each class's make(). Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "platform/runloop/Cancelable.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class ZKITypeLoginView : public ui::View {
public:
    static constexpr double kStyleDelay = 0.2;
    static constexpr double kPictureBorderWidth = 2;
    static constexpr double kPictureSize = 44;

    using ui::View::View;
    ~ZKITypeLoginView() override;

    // Fills the view for the signed-in user; nothing in the base.
    virtual void setupView() {}
    // The round picture style; nothing for a view without a picture.
    void defineStyle();

    // The nib's content view.
    const std::shared_ptr<ui::View>& view() const { return view_; }

protected:
    enum class Attach { Plain, Expanding };
    // Loads the nib `name` with this as its owner and adds its content view at this view's size.
    void loadNib(const std::string& name, Attach attach);
    // defineStyle() after kStyleDelay, unless this view is gone by then.
    void scheduleDefineStyle();
    // The picture defineStyle() rounds; none by default.
    virtual std::shared_ptr<ui::View> picture() const { return nullptr; }

    // The parts the views with a name and a picture share, in a nib's content view: the picture at
    // the leading edge and the name beside it (test ids "<name>.nameLabel" and the picture's own,
    // "<name>.pictureImageView" for an image view made here).
    static std::shared_ptr<ui::Label> addNameLabel(ui::View& content, const std::string& name);
    static void placePicture(ui::View& content, const std::shared_ptr<ui::View>& picture);
    static std::shared_ptr<ui::ImageView> addPictureImageView(ui::View& content, const std::string& name,
                                                              ui::Image image);

private:
    std::shared_ptr<ui::View> view_;
    platform::Cancelable style_;
};
