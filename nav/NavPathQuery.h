#pragma once
// NavPathQuery: a synchronous path query between two world positions for an agent, in the
// navigation system's default space: it runs to its end at once and tells whether the target
// can be reached. A plain value; main thread.
#include <cstdint>

class NavigationAgentComponent;
struct WorldPosition;

struct NavPathQuery {
    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kFinished = 2;
    static constexpr uint32_t kFailed = 3;

    uint32_t state = kIdle;
    bool reachable = false;

    // Without the navigation system the query fails. The navigation system holds no mesh yet,
    // so a query finishes without reaching anything.
    void Run(const WorldPosition& from, const WorldPosition& to, const NavigationAgentComponent* agent);
};
