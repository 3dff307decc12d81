#pragma once
// WindSystem: the environment's wind, inside the WeatherService. So far it keeps the force list
// of registered force-field volumes and takes out the volumes nobody but the list holds any more;
// the wind field itself comes with the environment renderer. Owned by the WeatherService; the
// force list is shared with the volumes under its lock, the rest runs on the main thread.
#include <cstdint>

#include "render/scene/ForceFieldList.h"

class ForceFieldVolume;

class WindSystem {
public:
    bool Initialize() { return true; }
    // Once a frame in the frame-begin group (the wind clock and sources come later).
    void FrameUpkeep() {}
    void FrameStep() {}

    // Takes `volume` out of the force list (nothing when its list index is -1).
    void RemoveForceField(ForceFieldVolume* volume);
    // From the last entry down to the first, removes every volume the list holds the only
    // reference of.
    void RemoveUnreferencedForceFields();

    ForceFieldList& GetForceList() { return m_forces; }
    uint32_t GetForceCount() const { return m_forces.count; }

private:
    ForceFieldList m_forces;
};
