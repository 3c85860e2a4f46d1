#pragma once
// cwcsdemo's stand-in for the kinds of in-app message: every message, whatever its type, shows as a
// white card in the library's presenter with its title (or "Message <id>"), its text ("message",
// when it has one) and a line on its type and trigger. Closing the card (its close button, or a
// tap on the dimmed background) finishes the message with the button "dismiss".
//
// Made and run on the library's queue; the card lives on the main thread.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "CWCrossSelling2/CWCS2DimshadeDelegate.h"
#include "CWCrossSelling2/CWCrossSelling2Action.h"

class DemoMessage final : public CWCrossSelling2Action, public CWCS2DimshadeDelegate {
public:
    static constexpr double kCardWidth = 260;
    static constexpr double kCardHeight = 150;

    // Told on the main thread: "message 7 shown", "message 7 dismiss".
    using Log = std::function<void(const std::string& entry)>;

    DemoMessage(nlohmann::json settings, Log log);

    // Registers the stand-in for the types 1 to 5.
    static void registerForEveryType(const Log& log);

    int type() const override { return type_; }

    void onClose() override;
    void onModalWindowDismissed() override {}

protected:
    void show() override;
    const char* archiveClassName() const override { return "DemoMessage"; }

private:
    std::string name() const;

    int type_;
    Log log_;
};
