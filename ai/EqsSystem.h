#pragma once
// EqsSystem: the environment query system. One instance, created by the world-system builder and
// reached through g_eqsSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"

// A running environment query; polled once per frame while its state is kPolling.
class EqsQueryInstance {
public:
    static constexpr uint32_t kPolling = 1;

    virtual ~EqsQueryInstance() = default;
    virtual void Poll() = 0;

    uint32_t state = 0;
};

class EqsSystem : public WorldObject<EqsSystem> {
public:
    EqsSystem() = default;
    ~EqsSystem() override;

    // Polls every instance in the polling state, in list order, then counts the frame.
    void PollQueries();

    // Instances in list order; owned by whoever added them.
    std::vector<EqsQueryInstance*> queries;
    uint32_t frameCounter = 0;
};

extern EqsSystem* g_eqsSystem;
