/*
 * Builds a small form in code and reports its outcome through a flag instead of a callback. Either
 * button records the choice in wasDeleted_ and then calls close(), so the flag is settled before
 * the dismissal begins. The typed name stays in the text field for the presenter to read.
 */
#include "kit/ZKIRecordNameViewController.h"

#include "kit/OrbelinColors.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/resources/Localization.h"

namespace {

std::shared_ptr<ZKIQuickSandButton> sheetButton(const char* testId, ui::Rect frame, ui::Color fill) {
    auto button = std::make_shared<ZKIQuickSandButton>(frame);
    button->setTestId(testId);
    button->setBackgroundColor(fill);
    button->setTitleColor(ui::Color::white());
    button->titleLabel().setFont({"System", 16});
    button->setAutoresizingMask(ui::FlexibleWidth);
    return button;
}

}  // namespace

void ZKIRecordNameViewController::loadView() {
    // Designed on 300 by 180 points: 260-point controls with 20 at each side, the field ending at
    // 60, the buttons at 116 and 164.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 300, 180});
    root->setTestId("recordName");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto field = std::make_shared<ui::TextField>(ui::Rect{20, 20, 260, 40});
    field->setTestId("recordName.radioNameTextField");
    field->setFont({"Quicksand-Regular", 16});
    field->layer().setBorderWidth(1);
    field->layer().setBorderColor(OrbelinColors::deleteButtonBackgroundColor());
    field->layer().setCornerRadius(4);
    field->setAutoresizingMask(ui::FlexibleWidth);
    root->addSubview(field);
    radioNameTextField_ = field;

    // The buttons get a weak target, so the view does not keep its own controller alive.
    const auto self = platform::weakFrom(this);
    auto setName = sheetButton("recordName.setName", {20, 76, 260, 40}, OrbelinColors::mainRedColor());
    setName->addTarget(ui::TouchUpInside, self, &ZKIRecordNameViewController::okPressed);
    root->addSubview(setName);
    setName_ = setName;

    auto remove =
        sheetButton("recordName.delete", {20, 124, 260, 40}, OrbelinColors::deleteButtonBackgroundColor());
    remove->addTarget(ui::TouchUpInside, self, &ZKIRecordNameViewController::deletePressed);
    root->addSubview(remove);
    delete_ = remove;

    setView(root);
}

void ZKIRecordNameViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto button = setName()) button->setTitle(ui::L("Set Record Name"));
    if (auto button = deleteButton()) button->setTitle(ui::L("Delete Record"));
    // The same controller may be shown again after a delete, and the earlier choice must not carry
    // over.
    wasDeleted_ = false;
}

void ZKIRecordNameViewController::deletePressed() {
    wasDeleted_ = true;
    close();
}

// The field is neither read nor checked here: an empty name closes the sheet too, so the presenter
// has to deal with it.
void ZKIRecordNameViewController::okPressed() {
    wasDeleted_ = false;
    close();
}

// A form sheet around this screen is tried first, then an ordinary presentation; with neither,
// nothing happens and only the flag has changed.
void ZKIRecordNameViewController::close() {
    if (auto sheet = ui::FormSheet::containing(*this)) {
        sheet->dismiss(true);
    } else if (presentingViewController()) {
        dismiss(true);
    }
}
