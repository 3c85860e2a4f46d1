/*
 * Embeds a screen under a close bar and wraps the pair in a sheet. The overloads that take a scene
 * identifier instantiate the screen first and hand it to the overload that takes a controller,
 * where the assembly happens. The presenting variants go the same way and then show the finished
 * sheet. No state is kept between calls.
 */
#include "kit/ZKIFormSheetViewController.h"

#include <stdexcept>

#include "kit/FormSheetPresets.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/views/AutoLayout.h"

namespace {

std::shared_ptr<ui::FormSheet> presented(std::shared_ptr<ui::FormSheet> sheet) {
    sheet->present(nullptr, true);
    return sheet;
}

}  // namespace

std::shared_ptr<ZKIFormSheetViewController> ZKIFormSheetViewController::formSheetFromViewController() {
    // The storyboard answers a plain view controller. A scene registered with another class makes
    // the cast null, which is reported here and not as a null dereference later.
    auto frame = std::dynamic_pointer_cast<ZKIFormSheetViewController>(
        viewControllerFromIdentifier(kSceneIdentifier, "Settings"));
    if (!frame) throw std::logic_error("the scene ZKIFormSheetViewController is not a sheet frame");
    return frame;
}

std::shared_ptr<ui::ViewController> ZKIFormSheetViewController::viewControllerFromIdentifier(
    const std::string& identifier, const std::string& storyboardName) {
    return ui::Storyboard::named(storyboardName)->instantiate(identifier);
}

ui::Size ZKIFormSheetViewController::sizeForFormSheet(ui::Size size) {
    return {size.width, size.height + kCloseBarHeight};
}

std::shared_ptr<ui::FormSheet> ZKIFormSheetViewController::formSheetFromViewControllerIdentifier(
    const std::shared_ptr<ui::ViewController>& content, ui::Size size, const PrepareBlock& prepare) {
    auto frame = formSheetFromViewController();
    auto sheet = FormSheetPresets::createSheetFromViewController(frame, sizeForFormSheet(size));
    // The order matters: the content becomes a child before its view is inserted, and
    // didMoveToParent comes last, when the view is already in place.
    frame->addChild(content);
    // The outlet is weak and held by the frame's view, so without a view there is nothing to embed
    // into.
    auto container = frame->view() ? frame->contentView() : nullptr;
    if (!container) throw std::logic_error("the sheet frame has no content view");
    AutoLayout::addExpandingSubview(*container, content->view());
    content->didMoveToParent(frame.get());
    // An empty std::function would throw std::bad_function_call if called, hence the test.
    if (prepare) prepare(*frame, *content);
    return sheet;
}

std::shared_ptr<ui::FormSheet> ZKIFormSheetViewController::formSheetFromViewControllerIdentifier(
    const std::string& identifier, const std::string& storyboardName, ui::Size size,
    const PrepareBlock& prepare) {
    return formSheetFromViewControllerIdentifier(viewControllerFromIdentifier(identifier, storyboardName),
                                                 size, prepare);
}

std::shared_ptr<ui::FormSheet> ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(
    const std::shared_ptr<ui::ViewController>& content, ui::Size size) {
    // The null block becomes an empty PrepareBlock, so the preparation step is skipped.
    return presented(formSheetFromViewControllerIdentifier(content, size, nullptr));
}

std::shared_ptr<ui::FormSheet> ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(
    const std::string& identifier, const std::string& storyboardName, ui::Size size,
    const PrepareBlock& prepare) {
    return presented(formSheetFromViewControllerIdentifier(identifier, storyboardName, size, prepare));
}

void ZKIFormSheetViewController::closeButtonAction() {
    // Does nothing when the frame was shown outside a sheet.
    if (auto sheet = ui::FormSheet::containing(*this)) sheet->dismiss(true);
}
