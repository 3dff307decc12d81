#pragma once
// HapticsSink: where the rumble mixer sends named haptics effects when the sound engine plays
// pad vibration as sound; it also answers the motor levels that sound drives now. Implemented
// by the platform's pad vibration sound player.
#include <cstdint>

class HapticsSink {
public:
    virtual ~HapticsSink() = default;
    // Starts the named effect; the answer is its handle, or -1.
    virtual int32_t Play(const char* name, bool loop, float intensity, float fadeSeconds) = 0;
    virtual int32_t Stop(int32_t handle, float fadeSeconds) = 0;
    virtual void SetLevels(int32_t handle, float small, float large) = 0;
    // The two motor levels (0..1) the sound engine's haptics output has now; false with nothing
    // written when the engine does not run.
    virtual bool GetMotorLevels(float* large, float* small) = 0;
};
