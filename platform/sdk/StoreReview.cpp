/*
 * Plays the product sheet from load to finish: the loaded item is remembered, presenting opens a
 * CaptionedWindow, and its Done button records the finish and runs onFinish. Taking the window
 * down is a separate step, dismissProductSheet.
 */
#include "platform/sdk/StoreReview.h"

#include "platform/device/AppInfo.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/sdk/StandInViews.h"

namespace sdk {

void RecordingStoreReview::loadProductSheet(const std::string& itemId, LoadCompletion completion) {
    recorder_.record("loadProductSheet", {{"item_id", itemId}});
    // Set at once rather than in the queued completion, so a present straight after the load finds
    // the item. An empty identifier counts as nothing loaded.
    loadedItem_ = itemId;
    if (completion) platform::Queue::main().async([completion] { completion(true, ""); });
}

bool RecordingStoreReview::presentProductSheet(std::function<void()> onFinish) {
    recorder_.record("presentProductSheet", {{"item_id", loadedItem_}});
    if (loadedItem_.empty()) return false;
    // This object owns the window, whose button holds the callback; a strong reference in it would
    // form a cycle and keep both alive.
    sheet_ = std::make_unique<CaptionedWindow>(
        "Rate " + platform::AppInfo::executableName(), ui::Size{300, 200}, "Done", "sdk.productSheet.done",
        platform::bindWeak(weak_from_this(), [onFinish](RecordingStoreReview& self) {
            self.recorder_.record("productSheetDidFinish");
            if (onFinish) onFinish();
        }));
    return true;
}

void RecordingStoreReview::dismissProductSheet() {
    recorder_.record("dismissProductSheet");
    // Destroying the window closes it. onFinish does not run on this path, and loadedItem_ stays,
    // so the sheet can be presented again.
    sheet_.reset();
}

}  // namespace sdk
