#pragma once
// Turns successive clock readings into a step delta, clamped to a limit and scaled by a time
// scale. Belongs to one owner; not locked.
#include <cstdint>

class DeltaTimer {
public:
    static constexpr int64_t kDefaultLimit = 20000;  // 1/15 s in clock units

    // lastStamp = now, default limit and scale, then one Update (which yields 0).
    void Start();
    // delta = time since the last update (0 when the clock reads 0 or went backwards),
    // clamped to the limit.
    void Update();
    // delta x timeScale in seconds.
    double DeltaSeconds() const;

    int64_t lastStamp = 0;
    int64_t delta = 0;
    int64_t limit = kDefaultLimit;
    int64_t rawDelta = 0;
    double timeScale = 1.0;
};
