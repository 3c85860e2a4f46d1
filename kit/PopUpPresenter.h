#pragma once
// Where the application's pop-ups show, and how they close by themselves: over the main screen,
// whose controller makes its view the host when it loads (until then, and for a screen tested
// alone, the key window's root screen is the host); and after a time on the main run loop's clock,
// unless the pop-up has gone by then. The message banner closes this way; the modal pop-ups are
// presented over the host.
//
//     PopUpPresenter::present(popUp);                            // over the whole main screen
//     PopUpPresenter::closeAfter(weak_from_this(), 3, [weak] { ...hide... });
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <functional>
#include <memory>

#include "platform/ui/views/View.h"

class PopUpPresenter {
public:
    PopUpPresenter() = delete;

    // The host is held weakly; none puts the key window's root screen back.
    static void setHostView(std::weak_ptr<ui::View> host);
    static std::shared_ptr<ui::View> hostView();

    // Adds `popUp` in front of everything on the host, over its whole bounds and following its
    // size; false, and nothing added, when there is no host.
    static bool present(const std::shared_ptr<ui::View>& popUp);

    // Runs `close` once `seconds` have passed, unless `owner` has gone. Nothing cancels it: a pop-up
    // that shows again meanwhile is closed all the same.
    static void closeAfter(std::weak_ptr<const void> owner, double seconds, std::function<void()> close);

private:
    static std::weak_ptr<ui::View>& host();
};
