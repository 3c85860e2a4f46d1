#pragma once
// A row of dots, one per page, the current one highlighted. A tap on the left half goes one page
// back, on the right half one page on, and sends ValueChanged when the page changed; setting the
// page from code sends nothing. Hidden with a single page when hidesForSinglePage. The node carries
// "st":{..,"pages":n,"page":i} and the two dot colours ("dot", "dotOn"). Main thread only.

#include "platform/ui/controls/Control.h"

namespace ui {

class PageControl : public Control {
public:
    using Control::Control;
    const char* kind() const override { return "PageControl"; }

    int numberOfPages() const { return pages_; }
    // Negative counts are 0; the current page stays within the pages.
    void setNumberOfPages(int pages);
    int currentPage() const { return page_; }
    // Clamped to 0..pages-1.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    Color pageIndicatorTintColor() const { return dot_; }
    void setPageIndicatorTintColor(Color color);
    Color currentPageIndicatorTintColor() const { return currentDot_; }
    void setCurrentPageIndicatorTintColor(Color color);

    // 16 points per dot with 7-point dots, 37 high.
    Size sizeThatFits(Size) const override;
    void touchesEnded(const Touch& touch) override;
    void describe(nlohmann::json& node) const override;

private:
    void updateHidden();

    int pages_ = 0;
    int page_ = 0;
    bool hidesForSinglePage_ = false;
    Color dot_ = Color::rgb255(255, 255, 255, 0.2);
    Color currentDot_ = Color::white();
};

}  // namespace ui
