#pragma once
// A view showing an Image, placed in its bounds by the content mode. Made with an image, it takes the
// image's size. Touches pass through it (user interaction is off, as on the platform).
// Main thread only.

#include "platform/ui/resources/Image.h"
#include "platform/ui/views/View.h"

namespace ui {

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

class ImageView : public View {
public:
    explicit ImageView(Image image = {});
    const char* kind() const override { return "ImageView"; }

    const Image& image() const { return image_; }
    void setImage(Image image);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    // Blurs the image as it is drawn, at the view's size, over `points` (0: sharp): a small picture
    // that fills a large view shows as a soft wash of its colours rather than as its pixels
    // (node "img" field "blur").
    double blurRadius() const { return blurRadius_; }
    void setBlurRadius(double points);

    Size sizeThatFits(Size size) const override { return image_.size(); }
    void describe(nlohmann::json& node) const override;

private:
    Image image_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    double blurRadius_ = 0;
};

// The node fields of an image ("img"), shared by every view that shows one.
nlohmann::json imageJson(const Image& image, ContentMode mode = ContentMode::ScaleToFill);

}  // namespace ui
