#pragma once
// The share sheet: shows the texts, images and link it is given, as a form sheet presented by the
// caller (present()), with this desktop's ways to share them and "Done":
// - "Copy" puts the message on the pasteboard (Pasteboard.h, the browser's clipboard when a page
//   draws the screen): its texts, then its link unless a text holds it already, one a line, to paste
//   into a mail or a chat;
// - "Open link", when there is a link, hands it to the application's URL opener (Application::openURL).
// Either closes the sheet. The phone's own activities have no stand-in here, so the excluded ones are
// only kept. The completion runs once, when the sheet leaves the screen: with the activity chosen and
// whether it was carried out, or with none and false after "Done".
//
// Test ids: "activity.text.<i>", "activity.image.<i>", "activity.link.<i>" (in item order),
// "activity.copy", "activity.openLink" and "activity.done".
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
// This desktop's activities.
inline constexpr const char* kActivityTypeCopyMessage = "copyMessage";
inline constexpr const char* kActivityTypeOpenLink = "openLink";

class ActivitySheet : public ViewController {
public:
    // An address to share, as a link.
    struct Link {
        std::string url;
        bool operator==(const Link&) const = default;
    };
    using Item = std::variant<std::string, Image, Link>;
    // The activity chosen (none after "Done") and whether it was carried out.
    using Completion = std::function<void(const std::optional<std::string>& activityType, bool completed)>;

    explicit ActivitySheet(std::vector<Item> items);

    const std::vector<Item>& items() const { return items_; }
    // The subject line a mail would carry ("subject").
    const std::string& subject() const { return subject_; }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    // What "Copy" puts on the pasteboard.
    std::string message() const;

    void loadView() override;
    void viewDidDisappear(bool animated) override;

private:
    // Closes the sheet; the completion then hears of `activity`.
    void finish(std::optional<std::string> activity, bool completed);
    std::optional<std::string> link() const;

    std::vector<Item> items_;
    std::string subject_;
    std::vector<std::string> excluded_;
    Completion completion_;
    std::optional<std::string> activity_;
    bool completed_ = false;
};

}  // namespace ui
