#pragma once
// A time budget that a piece of deferred work starts at the top of its pass and polls as it
// goes. Its limit depends on what the game is doing: normal play, loading (a map change or a
// blocking task), or the world map or an event. A value owned by the caller's thread.
#include <cstdint>

// What the budget class is chosen from; filled by CurrentFrameBudgetSituation from the systems
// that know (event director, world map, map manager, frame clock).
struct FrameBudgetSituation {
    bool eventWantsEventBudget = false;    // the current event's first budget query
    bool eventWantsLoadingBudget = false;  // the current event's second budget query
    bool worldMapActive = false;
    int32_t worldMapState = 0;
    int32_t mapManagerState = 0;           // 0, 4 and 5: no map change running
    bool blockingTaskHeld = false;         // hold flag 5 of the frame clock
};

FrameBudgetSituation CurrentFrameBudgetSituation();

struct FrameBudget {
    enum Class : uint8_t { kNormal = 0, kLoading = 1, kWorldMapOrEvent = 2 };

    int64_t start = 0;         // clock units
    uint32_t limit = 0;        // microseconds
    uint8_t budgetClass = kNormal;

    static uint8_t Classify(const FrameBudgetSituation& situation);

    // Starts the budget now with the limit of the current situation's class.
    static FrameBudget Begin(uint32_t normalLimit, uint32_t loadingLimit, uint32_t worldMapOrEventLimit);
    static FrameBudget BeginAt(int64_t now, const FrameBudgetSituation& situation, uint32_t normalLimit,
                               uint32_t loadingLimit, uint32_t worldMapOrEventLimit);

    bool IsExceeded() const;
    bool IsExceededAt(int64_t now) const;
};
