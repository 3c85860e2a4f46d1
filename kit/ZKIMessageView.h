#pragma once
// The plain message views screens place where a list or a page would be: a message in the middle of
// the view, in grey Quicksand. Each loads the nib named after its class, sizes the nib's content to
// itself at the origin and shows its message there:
//
//   ZKIPleaseWaitView   "Please wait..." (localised); the content follows the view's size
//   ZKIErrorView        the message given (a home tab's failed load); the content follows the view's size
//   ZKIEmptyTableView   the message given, in bold (an empty list); the content keeps its frame, and
//                       it is view() that the list places as its table's background
//
// The nibs are registered by registerScenes() (called by registerKitScenes()). Test ids:
// "<name>.view" for the content and "<name>.messageLabel", with <name> "pleaseWait", "errorView" or
// "emptyTable".
//
// Made with the subclasses' create(). Main thread only. Nothing throws but std::bad_alloc and what the
// nib registry throws when the nibs are not registered.

#include <memory>
#include <string>

#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class ZKIMessageView : public ui::View {
public:
    using ui::View::View;

    static void registerScenes();

    const std::shared_ptr<ui::View>& view() const { return view_; }
    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }

protected:
    enum class Placement { Expanding, AsIs };

    // Loads the nib `nibName`, sizes its content to this view at the origin, shows `message` and adds
    // the content.
    void load(const char* nibName, const std::string& message, Placement placement);

private:
    std::shared_ptr<ui::View> view_;
    std::weak_ptr<ui::Label> messageLabel_;
};
