#pragma once
// The online services (storefront requests, statistics, friends). Least form: creation, start,
// stop, per-frame tick and destruction; no storefront is contacted. Main thread only.
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <cstdint>

class OnlineServices : public PlatformSingleton<OnlineServices> {
public:
    Result Start(int32_t argument);
    void Stop() { m_started = false; }
    void Tick() { ++m_ticks; }
    bool IsStarted() const { return m_started; }
    uint64_t TickCount() const { return m_ticks; }

    // Test setting: the result of the next Start.
    static void SetNextStartResult(Result result);

private:
    friend class PlatformSingleton<OnlineServices>;
    OnlineServices() = default;
    bool m_started = false;
    uint64_t m_ticks = 0;
};
