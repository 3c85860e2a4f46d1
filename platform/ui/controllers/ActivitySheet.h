#pragma once
// The share sheet: shows the text and images it is given, with a "Done" button, as a form sheet
// presented by the caller (present()). Nothing is shared anywhere: the sheet only shows what would
// be. The completion runs once, when the sheet leaves the screen, with no activity chosen and
// completed false.
//
// Test ids: "activity.text.<i>", "activity.image.<i>" (in item order) and "activity.done".
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/resources/Image.h"

namespace ui {

// Names of the activities a sheet may leave out.
inline constexpr const char* kActivityTypePrint = "print";
inline constexpr const char* kActivityTypeCopyToPasteboard = "copyToPasteboard";
inline constexpr const char* kActivityTypeAssignToContact = "assignToContact";
inline constexpr const char* kActivityTypeSaveToCameraRoll = "saveToCameraRoll";
inline constexpr const char* kActivityTypeAddToReadingList = "addToReadingList";
inline constexpr const char* kActivityTypePostToFlickr = "postToFlickr";
inline constexpr const char* kActivityTypePostToVimeo = "postToVimeo";
inline constexpr const char* kActivityTypeAirDrop = "airDrop";

class ActivitySheet : public ViewController {
public:
    using Item = std::variant<std::string, Image>;
    // The activity chosen (none here) and whether it was carried out.
    using Completion = std::function<void(const std::optional<std::string>& activityType, bool completed)>;

    explicit ActivitySheet(std::vector<Item> items);

    const std::vector<Item>& items() const { return items_; }
    // The subject line a mail would carry ("subject").
    const std::string& subject() const { return subject_; }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    void loadView() override;
    void viewDidDisappear(bool animated) override;

private:
    std::vector<Item> items_;
    std::string subject_;
    std::vector<std::string> excluded_;
    Completion completion_;
};

}  // namespace ui
