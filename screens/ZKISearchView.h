#pragma once
// The search results' place until the search results view is built: a placeholder view that says
// what will show there, and keeps the main delegate (weakly) that will play what it lists.
//
// Test ids: "searchView", "searchView.heading", "searchView.text".
//
// Made by make(). Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "app/kit/ZKIMainViewControllerProtocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/views/View.h"

class ZKISearchView : public ui::View {
public:
    explicit ZKISearchView(const ui::Rect& frame) : ui::View(frame) {}
    // A new search view with its content, of that frame.
    static std::shared_ptr<ZKISearchView> make(const ui::Rect& frame);

    std::shared_ptr<ZKIMainViewControllerProtocol> mainDelegate() const { return mainDelegate_.lock(); }
    void setMainDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate) {
        mainDelegate_ = delegate;
    }

private:
    platform::WeakDelegate<ZKIMainViewControllerProtocol> mainDelegate_;
};
