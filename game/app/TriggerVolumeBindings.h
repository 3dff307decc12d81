#pragma once
// The trigger volumes' view of the world above the physics, given by the assembly: what a volume's
// update needs of its owner entity (whether it exists and is active, its character row's trigger
// byte, whether the player controls it), and the event bus that hears every volume's reports
// (events 300/301, and 304/305 for the player's volume). Installed by the world-system builder
// once the systems exist and removed after the destroy pass. Main thread and the trigger job.
namespace TriggerVolumeBindings {

void Install();
void Uninstall();

}  // namespace TriggerVolumeBindings
