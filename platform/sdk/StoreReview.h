#pragma once
// The store's review prompt and its product sheet (load an item, present it, the user finishes it).
// The stand-in records the calls; its product sheet is a small window "Rate <application>" with a
// Done button (test id "sdk.productSheet.done") that finishes it. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/Recorder.h"
#include "platform/sdk/StandInViews.h"

namespace sdk {

class StoreReview {
public:
    using LoadCompletion = std::function<void(bool loaded, const std::string& error)>;

    virtual ~StoreReview() = default;
    virtual void requestReview() = 0;
    // Loads the product sheet of `itemId`; the completion runs on the main queue.
    virtual void loadProductSheet(const std::string& itemId, LoadCompletion completion) = 0;
    // Shows the loaded sheet; `onFinish` runs when the user is done with it. False when none is loaded.
    virtual bool presentProductSheet(std::function<void()> onFinish) = 0;
    virtual void dismissProductSheet() = 0;
};

class RecordingStoreReview final : public StoreReview,
                                   public std::enable_shared_from_this<RecordingStoreReview> {
public:
    explicit RecordingStoreReview(std::shared_ptr<CallLog> log) : recorder_("store", std::move(log)) {}

    void requestReview() override { recorder_.record("requestReview"); }
    void loadProductSheet(const std::string& itemId, LoadCompletion completion) override;
    bool presentProductSheet(std::function<void()> onFinish) override;
    void dismissProductSheet() override;

private:
    Recorder recorder_;
    std::string loadedItem_;
    std::unique_ptr<CaptionedWindow> sheet_;
};

}  // namespace sdk
