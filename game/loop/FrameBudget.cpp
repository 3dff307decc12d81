#include "game/loop/FrameBudget.h"

#include "game/loop/FrameTime.h"
#include "game/loop/GameFrameClock.h"

FrameBudgetSituation CurrentFrameBudgetSituation()
{
    FrameBudgetSituation situation;
    // The event director, the world map and the map manager join here as they come to exist;
    // until then no event runs, the world map is closed and no map change is under way.
    if (g_gameFrameClock != nullptr) {
        situation.blockingTaskHeld = g_gameFrameClock->IsHeld(5);
    }
    return situation;
}

uint8_t FrameBudget::Classify(const FrameBudgetSituation& s)
{
    if (s.eventWantsEventBudget) {
        return kWorldMapOrEvent;
    }
    if (s.worldMapActive && s.worldMapState < 14) {
        return kWorldMapOrEvent;
    }
    const bool mapChanging = s.mapManagerState != 0 && s.mapManagerState != 4 && s.mapManagerState != 5;
    if (mapChanging || s.blockingTaskHeld || s.eventWantsLoadingBudget) {
        return kLoading;
    }
    if ((s.worldMapState >= 1 && s.worldMapState <= 5) || (s.worldMapState >= 13 && s.worldMapState <= 15)) {
        return kWorldMapOrEvent;
    }
    return kNormal;
}

FrameBudget FrameBudget::BeginAt(int64_t now, const FrameBudgetSituation& situation, uint32_t normalLimit,
                                 uint32_t loadingLimit, uint32_t worldMapOrEventLimit)
{
    FrameBudget budget;
    budget.start = now;
    budget.budgetClass = Classify(situation);
    switch (budget.budgetClass) {
    case kLoading: budget.limit = loadingLimit; break;
    case kWorldMapOrEvent: budget.limit = worldMapOrEventLimit; break;
    default: budget.limit = normalLimit; break;
    }
    return budget;
}

FrameBudget FrameBudget::Begin(uint32_t normalLimit, uint32_t loadingLimit, uint32_t worldMapOrEventLimit)
{
    return BeginAt(ReadFrameClock(), CurrentFrameBudgetSituation(), normalLimit, loadingLimit,
                   worldMapOrEventLimit);
}

bool FrameBudget::IsExceededAt(int64_t now) const
{
    return ElapsedMicroseconds(start, now) > limit;
}

bool FrameBudget::IsExceeded() const { return IsExceededAt(ReadFrameClock()); }
