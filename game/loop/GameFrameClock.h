#pragma once
// The game frame's clock: the two stamps against which budgeted work measures its time, and
// the time-scale state that the phase runner applies to every frame node.
//
// One instance lives inside the GameLoop and is reached program-wide through g_gameFrameClock.
// Other systems write the requested state at any time (main thread, plain read-modify-write);
// ApplyRequestedState copies it into the applied state once per frame, and the phase runner and
// IsHeld read only the applied state. Worker threads read the stamps and the applied state
// while jobs of the same frame run; those reads are unlocked by design.
#include <cstdint>

// Time-scale state: channel factors, hold flags and an optional fixed step.
struct FrameClockState {
    static constexpr int kChannelCount = 8;
    static constexpr int kHoldFlagCount = 17;
    static constexpr uint32_t kHoldFlagBits = (1u << kHoldFlagCount) - 1u;  // bits 0 to 16

    float channelFactors[kChannelCount];  // channel c scales nodes whose channel mask has bit c
    uint32_t holdFlags;                   // bits 0 to 16 used
    int32_t overrideCounter;              // above 0: nothing counts as held
    float fixedStep;                      // seconds
    uint8_t fixedStepFlag;                // set: every unheld node gets the fixed step

    // Every factor 1.0, no hold flags, no override, no fixed step.
    void Reset();
    void SetHoldFlag(int flag);
    void ClearHoldFlag(int flag);
};

// Microseconds from `start` to `now` (both in 1/300000 s clock units), rounded to nearest.
// A reading of 0 or less, or one before the start, counts as no time passed.
uint64_t ElapsedMicroseconds(int64_t start, int64_t now);

class GameFrameClock {
public:
    static constexpr uint64_t kFrameBudgetMicroseconds = 6000;

    int64_t frameStart = 0;
    int64_t stepStart = 0;
    FrameClockState requested{};
    FrameClockState applied{};

    // Both stamps at the current clock, both states reset.
    void Reset();

    // False while the applied override counter is above 0, otherwise the applied hold flag.
    // With no override, a flag above 16 is a programming error and stops the program.
    bool IsHeld(int flag) const;

    // True while fewer than 6000 microseconds have passed since the frame (step) start.
    bool HasFrameBudget() const;
    bool HasStepBudget() const;
    bool HasFrameBudgetAt(int64_t now) const;
    bool HasStepBudgetAt(int64_t now) const;

    // Copies the requested state into the applied one, then counts the requested override
    // down by one frame.
    void ApplyRequestedState();

    void StampFrameStart();
    void StampStepStart();
};

// Set while the GameLoop that owns the clock lives.
extern GameFrameClock* g_gameFrameClock;
