#pragma once
// The phone main screen's place for the player panel: everything above the advertising banner. It
// clips the panel, so that the part of it below its dock never covers the banner, and it is
// transparent to touches: those outside the panel reach the views behind it.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/ui/views/View.h"

class PlayerDockView : public ui::View {
public:
    using ui::View::View;

    std::shared_ptr<ui::View> hitTest(ui::Point point) override {
        auto hit = ui::View::hitTest(point);
        return hit.get() == this ? nullptr : hit;
    }
    // The page lets a browser's own scrolling reach the views behind it too.
    void describe(nlohmann::json& node) const override {
        ui::View::describe(node);
        node["pt"] = true;
    }
};
