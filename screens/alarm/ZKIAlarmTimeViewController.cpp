/*
 * Lays out a date picker and passes its date to the delegate when the view is about to disappear,
 * changed or not.
 */
#include "screens/alarm/ZKIAlarmTimeViewController.h"

#include "platform/ui/resources/Localization.h"

ZKIAlarmTimeViewController::ZKIAlarmTimeViewController() {
    // Before a push, so that the navigation bar shows it.
    setTitle(ui::L("Time"));
}

void ZKIAlarmTimeViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 259});
    root->setTestId("alarmTime");
    root->setBackgroundColor(ui::Color::white());
    auto picker = std::make_shared<ui::DatePicker>(ui::Rect{0, 0, 320, 216});
    picker->setTestId("alarmTime.datePicker");
    root->addSubview(picker);
    picker->pin(ui::Edge::Leading, 0);
    picker->pin(ui::Edge::Trailing, 0);
    // Centring leaves (259 - 216) / 2 = 21.5 points above and below at the initial size.
    picker->pin(ui::Edge::CenterY, 0);
    picker->pin(ui::Edge::Height, 216);
    datePicker_ = picker;
    setView(root);
}

void ZKIAlarmTimeViewController::viewWillDisappear(bool) {
    // The picker is held weakly and owned by the view tree; without one, nothing is reported.
    if (auto picker = datePicker())
        delegateAlarmTime.call(&ZKIAlarmTimeViewControlDelegate::updateDateAlarmTime, picker->date());
}
