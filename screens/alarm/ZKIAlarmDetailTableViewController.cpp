/*
 * Edits the alarm on a working copy. loadView() builds four fixed rows and the two buttons;
 * viewDidLoad() copies the current alarm, or makes a default one, and shows it. A tapped row
 * performs a segue, prepareForSegue() hands the picker its starting value and this controller as
 * delegate, and the update methods write the choice back to alarm_ and its label. Done registers
 * and saves alarm_, while Cancel just closes the sheet.
 */
#include "screens/alarm/ZKIAlarmDetailTableViewController.h"

#include <ctime>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/QuicksandTypeface.h"
#include "kit/ZKIAlarmManager.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIQuickSandBoldButton.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/SharedFrom.h"
#include "platform/text/DateFormatter.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/resources/Localization.h"

namespace {

using ui::Edge;

// Tags tie a cell to its action: loadView() sets them through makeRow() and the selection handler
// switches on them, so the order of rows can change freely.
enum RowTag { kTimeRow = 1, kRepeatRow, kRadioRow, kActiveRow };

constexpr double kPadding = 16;
constexpr double kRowHeight = 44;
constexpr double kButtonBarHeight = 64;
const LabelStyle kTitleStyle{kQuicksandRegular, 15, ui::Color::black()};
const LabelStyle kDetailStyle{kQuicksandRegular, 14, OrbelinColors::letterRadionAlarmColor(),
                              ui::TextAlignment::Right};

// Makes a row with its title in the left 16 + 110 = 126 points. The title is the English key,
// localised here.
std::shared_ptr<ui::TableViewCell> makeRow(int tag, const std::string& title) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::Rect{0, 0, 320, kRowHeight});
    cell->setTag(tag);
    auto label = kTitleStyle.make<ZKIQuickSandRegularLabel>("", ui::L(title));
    cell->contentView()->addSubview(label);
    label->pin(Edge::Leading, kPadding);
    label->pin(Edge::Width, 110);
    label->pin(Edge::Top, 0);
    label->pin(Edge::Bottom, 0);
    return cell;
}

// A row that opens a picker, with what it holds at its trailing edge.
std::shared_ptr<ui::Label> addDetail(ui::TableViewCell& cell, const std::string& testId) {
    cell.setAccessory(ui::CellAccessory::DisclosureIndicator);
    auto detail = kDetailStyle.make<ZKIQuickSandRegularLabel>(testId, "");
    cell.contentView()->addSubview(detail);
    // Starts where the title label ends, at 126 points, so the two don't overlap.
    detail->pin(Edge::Leading, kPadding + 110);
    detail->pin(Edge::Trailing, 8);
    detail->pin(Edge::Top, 0);
    detail->pin(Edge::Bottom, 0);
    return detail;
}

std::shared_ptr<ZKIQuickSandBoldButton> makeButton(const std::string& testId, const std::string& title,
                                                   ui::Color background, ui::Color text) {
    auto button = std::make_shared<ZKIQuickSandBoldButton>(ui::Rect{0, 0, 130, 40});
    button->setTestId(testId);
    button->setTitle(ui::L(title));
    button->setTitleColor(text);
    button->titleLabel().setFont({kQuicksandBold, 15});
    button->setBackgroundColor(background);
    button->layer().setCornerRadius(4);
    return button;
}

}  // namespace

// Twelve-hour time with a day-period mark: 18:45 reads as 06:45 PM in English.
std::string ZKIAlarmDetailTableViewController::getTimeString(ZKXDate date) {
    return platform::DateFormatter("hh:mm a").stringFromDate(date);
}

// ---- Loading ------------------------------------------------------------------------------------

ZKIAlarmDetailTableViewController::ZKIAlarmDetailTableViewController() {
    // Before a push, so that the navigation bar shows it.
    setTitle(ui::L("Alarm"));
}

void ZKIAlarmDetailTableViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 259});
    root->setTestId("alarmDetail");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    // The table gets 259 - 64 = 195 points, enough for four rows of 44 (176); the pins below keep
    // the 64-point button bar free when the root resizes.
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 259 - kButtonBarHeight});
    table->setTestId("alarmDetail.tableView");
    table->setBackgroundColor(ui::Color::white());
    root->addSubview(table);
    table->pinEdges({0, 0, kButtonBarHeight, 0});

    auto time = makeRow(kTimeRow, "Time");
    timeLabel_ = addDetail(*time, "alarmDetail.timeLabel");
    auto repeat = makeRow(kRepeatRow, "Repeat");
    repeatLable_ = addDetail(*repeat, "alarmDetail.repeatLable");
    auto radio = makeRow(kRadioRow, "Radio");
    radioLabel_ = addDetail(*radio, "alarmDetail.radioLabel");
    auto active = makeRow(kActiveRow, "Active");
    auto toggle = std::make_shared<ui::Switch>();
    toggle->setTestId("alarmDetail.activeSwitch");
    active->setAccessoryView(toggle);
    activeSwitch_ = toggle;
    // The inner braces make one section of four cells. The table is kept in rows_ because
    // viewDidLoad() attaches the selection handler to it.
    rows_ =
        std::make_shared<ui::StaticTable>(std::vector<ui::StaticTable::Cells>{{time, repeat, radio, active}});
    rows_->attach(*table);

    const auto self = platform::weakFrom(this);
    auto cancel = makeButton("alarmDetail.cancelButton", "Cancel", OrbelinColors::mainPlayerColor(),
                             OrbelinColors::mainRedColor());
    cancel->addTarget(ui::TouchUpInside, self, &ZKIAlarmDetailTableViewController::alarmCancelButton);
    auto done =
        makeButton("alarmDetail.doneButton", "Done", OrbelinColors::mainRedColor(), ui::Color::white());
    done->addTarget(ui::TouchUpInside, self, &ZKIAlarmDetailTableViewController::alarmDoneButton);
    for (const auto& [button, edge] : {std::pair{cancel, Edge::Leading}, std::pair{done, Edge::Trailing}}) {
        root->addSubview(button);
        button->pin(edge, kPadding);
        button->pin(Edge::Width, 130);
        // Centres the 40-point button in the bar: (64 - 40) / 2 = 12 points from the bottom.
        button->pin(Edge::Bottom, (kButtonBarHeight - 40) / 2);
        button->pin(Edge::Height, 40);
    }
    setView(root);
}

void ZKIAlarmDetailTableViewController::viewDidLoad() {
    // A copy, so that what the pickers change reaches the shared alarm only through Done.
    if (const auto shared = ZKIAlarmManager::currentAlarm()) {
        // The radio is held by pointer, so the copy still refers to the same radio object.
        // updateRadio() replaces the pointer and leaves that object alone.
        alarm_ = std::make_shared<ENTAlarm>(*shared);
    } else {
        // With no alarm yet, editing starts from one that is switched off, at the default time and
        // repeat.
        alarm_ = std::make_shared<ENTAlarm>();
        alarm_->active = false;
        alarm_->hour = kDefaultHour;
        alarm_->minute = kDefaultMinute;
        alarm_->repeatDays = ZKIAlarmRepeatMenu::repeatDefault();
    }
    // The menu carries the repeat choice while editing; alarm_ takes it over only in
    // updateRepeat(). Unset repeat days become an empty selection.
    alarmRepeatMenu_ = std::make_shared<ZKIAlarmRepeatMenu>(alarm_->repeatDays.value_or(""));
    // This controller owns rows_, which owns the handler, so a strong capture would be a cycle.
    rows_->onSelect = [weak = platform::weakFrom(this)](ui::TableViewCell& cell, ui::IndexPath indexPath) {
        auto editor = weak.lock();
        if (!editor) return;
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(cell.superview()))
            table->deselectRow(indexPath, false);
        switch (cell.tag()) {
            case kTimeRow:
                return editor->performSegue(kTimeSegue);
            case kRepeatRow:
                return editor->performSegue(kRepeatSegue);
            case kRadioRow:
                return editor->performSegue(kRadioSegue);
            // The Active row opens nothing; its switch is the control.
            default:
                return;
        }
    };
    // Comes last because it reads both alarm_ and the repeat menu.
    initTableView();
}

void ZKIAlarmDetailTableViewController::initTableView() {
    if (auto label = repeatLable())
        label->setText(alarmRepeatMenu_->getStringLable(alarmRepeatMenu_->getSelected()));
    if (auto label = timeLabel()) label->setText(getTimeString(alarm_->date()));
    showRadio();
    if (auto toggle = activeSwitch()) toggle->setOn(alarm_->active);
}

void ZKIAlarmDetailTableViewController::showRadio() {
    const auto& radio = alarm_->radioOrPodcastToBePlayed;
    // "Last played" stands for no radio chosen. A radio without a title shows blank text instead,
    // so the two cases stay distinct.
    if (auto label = radioLabel()) label->setText(radio ? radio->title().value_or("") : ui::L("Last played"));
}

// ---- Pickers ------------------------------------------------------------------------------------

void ZKIAlarmDetailTableViewController::prepareForSegue(ui::Segue& segue) {
    const auto self = platform::sharedFrom(this);
    const auto& destination = segue.destination();
    if (segue.identifier() == kTimeSegue) {
        // The cast is unchecked: each segue identifier must lead to the controller class named in
        // its branch.
        auto picker = std::static_pointer_cast<ZKIAlarmTimeViewController>(destination);
        picker->delegateAlarmTime = std::weak_ptr<ZKIAlarmTimeViewControlDelegate>(self);
        // Opened at the alarm's time, so that going back untouched keeps it.
        picker->view();
        if (auto datePicker = picker->datePicker()) datePicker->setDate(alarm_->date());
    } else if (segue.identifier() == kRepeatSegue) {
        auto list = std::static_pointer_cast<ZKIAlarmRepeatTableViewController>(destination);
        // The list gets the same menu object, not a copy, which is why updateRepeat() takes no
        // argument and reads the selection from the menu.
        list->alarmRepeatMenu = alarmRepeatMenu_;
        list->delegateAlarmTime = std::weak_ptr<ZKIAlarmRepeatTableViewControllerDelegate>(self);
    } else if (segue.identifier() == kRadioSegue) {
        auto list = std::static_pointer_cast<ZKIAlarmRadioTableViewController>(destination);
        list->delegateAlarmRadio = std::weak_ptr<ZKIAlarmRadioTableViewControllerDelegate>(self);
        // The alarm's item may be something other than an ENTRadio; the cast then gives null and
        // the list opens with no selection.
        list->objectSelected = std::dynamic_pointer_cast<ENTRadio>(alarm_->radioOrPodcastToBePlayed);
    }
}

// Keeps just the local hour and minute of the picked date: 18:45:30 on any day stores 18 and 45.
void ZKIAlarmDetailTableViewController::updateDateAlarmTime(ZKXDate date) {
    if (auto label = timeLabel()) label->setText(getTimeString(date));
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return;
    alarm_->hour = local.tm_hour;
    alarm_->minute = local.tm_min;
}

void ZKIAlarmDetailTableViewController::updateRepeat() {
    // Assigned before the label is set, since the next line dereferences the optional.
    alarm_->repeatDays = alarmRepeatMenu_->getSelected();
    if (auto label = repeatLable()) label->setText(alarmRepeatMenu_->getStringLable(*alarm_->repeatDays));
}

void ZKIAlarmDetailTableViewController::updateRadio(const std::shared_ptr<ENTRadio>& radio) {
    alarm_->radioOrPodcastToBePlayed = radio;
    showRadio();
}

// ---- Done and Cancel ----------------------------------------------------------------------------

void ZKIAlarmDetailTableViewController::closeSheet() {
    if (auto sheet = ui::FormSheet::containing(*this)) sheet->dismiss(true);
}

void ZKIAlarmDetailTableViewController::alarmDoneButton() {
    closeSheet();
    // The switch has no handler of its own; its state enters alarm_ only here, so flipping it and
    // then cancelling changes nothing.
    if (auto toggle = activeSwitch()) alarm_->active = toggle->isOn();
    ZKIAlarmManager::registerAlarm(alarm_);
    ZKIAlarmManager::saveAlarm(alarm_);
    // A saved alarm that is on is a set alarm: it earns the alarm task.
    if (alarm_->isActive()) ZKIFeebackManager::sendReportSetupAlarm();
}

void ZKIAlarmDetailTableViewController::alarmCancelButton() {
    // Nothing needs undoing, because the edits were made to this controller's own copy.
    closeSheet();
}
