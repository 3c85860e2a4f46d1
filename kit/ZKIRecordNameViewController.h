#pragma once
// A small sheet for naming a recording: a text field for the name, "Set Record Name" and "Delete
// Record". Each time it is shown the buttons get their (localised) titles and wasDeleted() is
// cleared; either button sets wasDeleted() (true for delete) and dismisses the sheet that holds it,
// animated. The presenter reads the name and wasDeleted() once the sheet is gone. No screen shows it
// yet. Test ids: "recordName.radioNameTextField", "recordName.setName", "recordName.delete".
//
// Made with std::make_shared. Main thread only.

#include <memory>

#include "kit/ZKIQuickSandButton.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class ZKIRecordNameViewController : public ui::ViewController {
public:
    std::shared_ptr<ZKIQuickSandButton> setName() const { return setName_.lock(); }
    std::shared_ptr<ZKIQuickSandButton> deleteButton() const { return delete_.lock(); }
    std::shared_ptr<ui::TextField> radioNameTextField() const { return radioNameTextField_.lock(); }
    bool wasDeleted() const { return wasDeleted_; }

    void deletePressed();
    void okPressed();

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    // Dismisses the sheet (or the presentation) that shows this screen.
    void close();

    std::weak_ptr<ZKIQuickSandButton> setName_;
    std::weak_ptr<ZKIQuickSandButton> delete_;
    std::weak_ptr<ui::TextField> radioNameTextField_;
    bool wasDeleted_ = false;
};
