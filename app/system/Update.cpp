/*
 * Sets the remote commands' availability from the sound manager and gives them a target that only
 * reports success.
 */
#include "app/system/Update.h"

#include "playback/ZKUSoundManager.h"

void Update::disableControls() {
    auto& commands = *platform::RemoteCommandCenter::sharedCommandCenter();
    commands.playCommand().setEnabled(true);
    commands.pauseCommand().setEnabled(true);
    // Read at the moment of the call, so a later change of the queue shows only after another
    // call.
    commands.nextTrackCommand().setEnabled(ZKUSoundManager::sharedInstance()->hasNextObjectToPlay());
    for (auto* command : {&commands.playCommand(), &commands.pauseCommand(), &commands.nextTrackCommand()})
        command->addTarget(kDoNothingTarget, &Update::actionDoNothing);
}

platform::RemoteCommand::Status Update::actionDoNothing() {
    return platform::RemoteCommand::Status::Success;
}
