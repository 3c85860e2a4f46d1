#pragma once
// What an in-app message tells the message manager when the user is done with it. Library queue only.

#include <optional>
#include <string>

#include "platform/Protocol.h"

class CWCrossSelling2Action;

class CWCrossSelling2ActionDelegate : public platform::Protocol {
public:
    // "action:finishedWithButtonIdentifier:": the user chose `button` (none when the button has no
    // identifier); the message was counted as shown.
    virtual void actionFinishedWithButtonIdentifier(CWCrossSelling2Action& action,
                                                    const std::optional<std::string>& button) = 0;
    // "action:finishedAndDelayedWithButtonIdentifier:": the user asked to be reminded later; the
    // message was not counted and is to be shown again.
    virtual void actionFinishedAndDelayedWithButtonIdentifier(CWCrossSelling2Action& action,
                                                              const std::optional<std::string>& button) = 0;
    // The message left the screen with nothing to report: it could not be shown (its picture could
    // not be had), or the user closed it where the service gave no button identifier. It stays
    // pending, to be shown again after the library's next start.
    virtual void actionEndedWithoutReport(CWCrossSelling2Action& action) = 0;
};
