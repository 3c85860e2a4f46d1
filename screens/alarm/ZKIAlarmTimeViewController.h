#pragma once
// The alarm editor's time picker: a date picker in time mode. When it is about to disappear, whatever
// the way back, it hands its date to its delegate.
//
// The scene "alarmTimeViewController" of the storyboard "Settings" (registered by
// ZKIAlarmViewController::registerScenes()). Test ids: "alarmTime", "alarmTime.datePicker".
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/DatePicker.h"

class ZKIAlarmTimeViewControlDelegate : public platform::Protocol {
public:
    virtual void updateDateAlarmTime(ZKXDate date) = 0;
};

class ZKIAlarmTimeViewController : public ui::ViewController {
public:
    ZKIAlarmTimeViewController();

    static constexpr const char* kSceneIdentifier = "alarmTimeViewController";

    std::shared_ptr<ui::DatePicker> datePicker() const { return datePicker_.lock(); }

    platform::WeakDelegate<ZKIAlarmTimeViewControlDelegate> delegateAlarmTime;

    void loadView() override;
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<ui::DatePicker> datePicker_;
};
