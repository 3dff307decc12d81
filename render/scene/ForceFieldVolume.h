#pragma once
// ForceFieldVolume: an invisible render-scene object that pushes the environment's wind. So far
// the least the wind system needs of it: its wind-system slot, its position in the force list and
// whether it is registered; shapes, bounds and forces come with the render-scene kinds.
// Reference counted: the creator holds one reference and the force list one while it is listed.
#include <cstdint>

#include "platform/core/RefCountedObject.h"

struct ForceFieldList;

class ForceFieldVolume : public RefCountedObject {
public:
    ForceFieldVolume() = default;

    // On: appends the volume to the list (one reference for the list) unless the list is full;
    // off: takes it out again. Nothing when the state already matches. False when the volume
    // could not be listed.
    bool SetRegistered(ForceFieldList& list, bool on);

    int16_t GetWindSlot() const { return m_windSlot; }
    void SetWindSlot(int16_t slot) { m_windSlot = slot; }
    int16_t GetListIndex() const { return m_listIndex; }
    void SetListIndex(int16_t index) { m_listIndex = index; }
    bool IsRegistered() const { return m_registered != 0; }
    void SetRegisteredFlag(bool on) { m_registered = on ? 1 : 0; }
    bool IsChanged() const { return m_changed != 0; }

private:
    int16_t m_windSlot = -1;
    int16_t m_listIndex = -1;
    uint8_t m_changed = 1;
    uint8_t m_registered = 0;
};

// Takes the volume out of the list: frees its wind slot, clears its slot and index, releases the
// list's reference and moves the last volume into its place. Nothing when it is not listed.
void RemoveForceFieldFromList(ForceFieldList& list, ForceFieldVolume* volume);
