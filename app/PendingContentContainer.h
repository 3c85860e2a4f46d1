#pragma once
// The phone main screen's content container, until the content-container issue builds it: it shows
// the name of the content it was asked for (the home screen, a menu item's list, the settings, the
// favourites) over a line saying what will be listed there, and records each request in a call log
// (as "container" calls, with the item's name or the content's), so that tests read the routing.
// The phone main screen embeds it by the segue "containerSegue".
//
// Test ids: "container", "container.heading", "container.text".
//
// The requests go to a log of their own (requestLog()); tests install one they read. Made with
// std::make_shared (its scene does it). Main thread only. Nothing here throws but std::bad_alloc.

#include <functional>
#include <memory>
#include <string>

#include "platform/SharedInstance.h"
#include "platform/sdk/CallLog.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"

class PendingMenuItem;

class PendingContentContainer : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKIContainerViewController";

    // The log of every container's requests.
    class RequestLog : public sdk::CallLog {};
    static std::shared_ptr<RequestLog> requestLog();
    using ScopedRequestLogForTesting = platform::SharedInstance<RequestLog>::ScopedReplacement;

    static void registerScene(const std::string& storyboard);

    // The name of the content shown now.
    const std::string& content() const { return content_; }

    void openHomeWithDelegate();
    void openMenuItemsWithMenuItem(const std::shared_ptr<PendingMenuItem>& item);
    void openSettings();
    void openFavoritesWithDelegate();
    void showSearchViewWithDelegate();
    // Hides the search overlay, then runs `completion` (which may be empty).
    void hideSearchView(const std::function<void()>& completion);
    void reloadHome();
    void goBack();

    void loadView() override;

private:
    void show(const std::string& content, const char* request);

    std::string content_;
    std::weak_ptr<ui::Label> heading_;
};
