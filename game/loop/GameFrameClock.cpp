#include "game/loop/GameFrameClock.h"

#include "game/loop/FatalError.h"
#include "game/loop/FrameTime.h"

GameFrameClock* g_gameFrameClock = nullptr;

void FrameClockState::Reset()
{
    for (float& factor : channelFactors) {
        factor = 1.0f;
    }
    holdFlags = 0;
    overrideCounter = 0;
    fixedStep = 0.0f;
    fixedStepFlag = 0;
}

void FrameClockState::SetHoldFlag(int flag)
{
    if (flag < 0 || flag >= kHoldFlagCount) {
        FatalRangeError("hold flag", flag);
    }
    holdFlags |= 1u << flag;
}

void FrameClockState::ClearHoldFlag(int flag)
{
    if (flag < 0 || flag >= kHoldFlagCount) {
        FatalRangeError("hold flag", flag);
    }
    holdFlags &= ~(1u << flag);
}

uint64_t ElapsedMicroseconds(int64_t start, int64_t now)
{
    int64_t elapsed = 0;
    if (now > 0) {
        elapsed = now - start;
        if (elapsed < 0) {
            elapsed = 0;
        }
    }
    return static_cast<uint64_t>(static_cast<double>(elapsed) / 300000.0 * 1000000.0 + 0.5);
}

void GameFrameClock::Reset()
{
    const int64_t now = ReadFrameClock();
    frameStart = now;
    stepStart = now;
    requested.Reset();
    applied.Reset();
}

bool GameFrameClock::IsHeld(int flag) const
{
    if (applied.overrideCounter > 0) {
        return false;
    }
    if (flag < 0 || flag >= FrameClockState::kHoldFlagCount) {
        FatalRangeError("hold flag", flag);
    }
    return (applied.holdFlags >> flag) & 1u;
}

bool GameFrameClock::HasFrameBudgetAt(int64_t now) const
{
    return ElapsedMicroseconds(frameStart, now) < kFrameBudgetMicroseconds;
}

bool GameFrameClock::HasStepBudgetAt(int64_t now) const
{
    return ElapsedMicroseconds(stepStart, now) < kFrameBudgetMicroseconds;
}

bool GameFrameClock::HasFrameBudget() const { return HasFrameBudgetAt(ReadFrameClock()); }
bool GameFrameClock::HasStepBudget() const { return HasStepBudgetAt(ReadFrameClock()); }

void GameFrameClock::ApplyRequestedState()
{
    applied = requested;
    if (requested.overrideCounter > 0) {
        --requested.overrideCounter;
    }
}

void GameFrameClock::StampFrameStart() { frameStart = ReadFrameClock(); }
void GameFrameClock::StampStepStart() { stepStart = ReadFrameClock(); }
