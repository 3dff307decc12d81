#pragma once
// PadVibrationSoundPlayer: plays pad vibration as sound on the pads' audio path: the rumble
// mixer's haptics sink. 16 slots, each a sound handle of the sound manager with its in-use and
// loop flags. Created by the platform start-up right after the sound start-up and handed to the
// input system; destroyed before the sound manager. Main thread only.
#include "platform/input/HapticsSink.h"
#include "sound/SoundManager.h"

class PadVibrationSoundPlayer : public HapticsSink {
public:
    static constexpr int32_t kSlotCount = 16;

    // The slot that plays the cue (sound 0 of its bank, at `intensity` with `fadeSeconds`), or -1
    // for no name or no free slot.
    int32_t Play(const char* name, bool loop, float intensity, float fadeSeconds) override;
    // 0, or -1 for a slot out of range or not in use.
    int32_t Stop(int32_t slot, float fadeSeconds) override;
    // Restarts a finished looping sound, then sets its volume to the mean of the two levels.
    void SetLevels(int32_t slot, float small, float large) override;
    bool GetMotorLevels(float* large, float* small) override;

    bool InUse(int32_t slot) const { return slot >= 0 && slot < kSlotCount && m_slots[slot].inUse; }

private:
    struct Slot {
        SoundHandle handle;
        bool inUse = false;
        bool loop = false;
    };
    Slot m_slots[kSlotCount];
};
