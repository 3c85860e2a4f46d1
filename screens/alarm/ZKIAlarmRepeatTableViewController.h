#pragma once
// The alarm editor's weekday list: one row per day of the editor's menu, ticked when the alarm
// repeats on it. A tap flips the day in the menu itself; when the list is about to disappear it
// tells its delegate, which then reads the menu.
//
// The scene "alarmRepeatTableViewController" of the storyboard "Settings" (registered by
// ZKIAlarmViewController::registerScenes()). Test ids: "alarmRepeat.tableView" (rows
// "alarmRepeat.tableView.row.0.<day>", Sunday first, each with the label "dayWeek.label").
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "screens/alarm/ZKIAlarmRepeatMenu.h"

class ZKIAlarmRepeatTableViewControllerDelegate : public platform::Protocol {
public:
    virtual void updateRepeat() = 0;
};

class ZKIAlarmRepeatTableViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    ZKIAlarmRepeatTableViewController();

    static constexpr const char* kSceneIdentifier = "alarmRepeatTableViewController";
    static constexpr const char* kCellIdentifier = "dayWeek";

    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

    // The editor's menu, edited in place.
    std::weak_ptr<ZKIAlarmRepeatMenu> alarmRepeatMenu;
    platform::WeakDelegate<ZKIAlarmRepeatTableViewControllerDelegate> delegateAlarmTime;

    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<ui::TableView> tableView_;
};
