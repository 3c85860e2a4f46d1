#pragma once
// The alarm editor's table: the alarm's time, repeat days and station, each opening its picker, the
// on/off switch, and the Cancel and Done buttons below.
//
// It edits a copy of the shared alarm (a new one when there is none: off, 12:00, no day, the last
// played station); the pickers' changes go into that copy. Done closes the sheet, takes the switch
// into the copy, schedules its notifications and writes it (ZKIAlarmManager), which makes it the
// shared alarm. Cancel, or a tap beside the sheet, closes it and leaves the shared alarm and its
// file as they were. The time picker opens at the alarm's time.
//
// The scene "alarmDetailTableViewController" of the storyboard "Settings" with the push segues
// "Alarm Time Segue", "Alarm Repeat Segue" and "Alarm Radio Segue" (ZKIAlarmViewController::
// registerScenes()). Test ids: "alarmDetail", "alarmDetail.tableView" (rows
// "alarmDetail.tableView.row.0.<n>": time, repeat, station, switch), "alarmDetail.timeLabel",
// "alarmDetail.repeatLable", "alarmDetail.radioLabel", "alarmDetail.activeSwitch",
// "alarmDetail.cancelButton", "alarmDetail.doneButton".
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/entities/ENTAlarm.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/StaticTable.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Label.h"
#include "screens/alarm/ZKIAlarmRadioTableViewController.h"
#include "screens/alarm/ZKIAlarmRepeatMenu.h"
#include "screens/alarm/ZKIAlarmRepeatTableViewController.h"
#include "screens/alarm/ZKIAlarmTimeViewController.h"

class ZKIAlarmDetailTableViewController : public ui::ViewController,
                                          public ZKIAlarmTimeViewControlDelegate,
                                          public ZKIAlarmRepeatTableViewControllerDelegate,
                                          public ZKIAlarmRadioTableViewControllerDelegate {
public:
    ZKIAlarmDetailTableViewController();

    static constexpr const char* kSceneIdentifier = "alarmDetailTableViewController";
    static constexpr const char* kTimeSegue = "Alarm Time Segue";
    static constexpr const char* kRepeatSegue = "Alarm Repeat Segue";
    static constexpr const char* kRadioSegue = "Alarm Radio Segue";
    // The default alarm's time.
    static constexpr int kDefaultHour = 12;
    static constexpr int kDefaultMinute = 0;

    // "07:05 AM": a twelve-hour clock with its day period, in the device's locale and time zone.
    static std::string getTimeString(ZKXDate date);

    const std::shared_ptr<ENTAlarm>& alarm() const { return alarm_; }
    const std::shared_ptr<ZKIAlarmRepeatMenu>& alarmRepeatMenu() const { return alarmRepeatMenu_; }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<ui::Label> repeatLable() const { return repeatLable_.lock(); }
    std::shared_ptr<ui::Label> radioLabel() const { return radioLabel_.lock(); }
    std::shared_ptr<ui::Switch> activeSwitch() const { return activeSwitch_.lock(); }

    // Shows the alarm in the labels and the switch.
    void initTableView();
    void alarmDoneButton();
    void alarmCancelButton();

    void updateDateAlarmTime(ZKXDate date) override;
    void updateRepeat() override;
    void updateRadio(const std::shared_ptr<ENTRadio>& radio) override;

    void prepareForSegue(ui::Segue& segue) override;
    void loadView() override;
    void viewDidLoad() override;

private:
    void showRadio();
    void closeSheet();

    std::shared_ptr<ENTAlarm> alarm_;
    std::shared_ptr<ZKIAlarmRepeatMenu> alarmRepeatMenu_;
    std::shared_ptr<ui::StaticTable> rows_;
    std::weak_ptr<ui::Label> timeLabel_;
    std::weak_ptr<ui::Label> repeatLable_;
    std::weak_ptr<ui::Switch> activeSwitch_;
    std::weak_ptr<ui::Label> radioLabel_;
};
