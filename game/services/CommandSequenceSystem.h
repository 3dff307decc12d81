#pragma once
// CommandSequenceSystem: the data-driven command sequences that scripts run against the world
// (rows of data table 245; see CommandSequenceRunner). It hands out runners from its pool, keeps
// the runners that still run after their start in its live list and updates them once per frame
// (frame step kCommandSequenceSystemStep); leaving the stage or game event 307 drops them all
// without running their remaining steps.
//
// One instance, created by the world-system builder and reached through g_commandSequenceSystem
// until the destroy pass; the runner pool is published for the runners' last releases while the
// system lives. Main thread only.
#include <cstdint>
#include <vector>

#include "game/services/CommandSequenceRunner.h"
#include "game/world/WorldObject.h"
#include "platform/memory/BlockAllocator.h"

class Allocator;
class DeltaTimer;

class CommandSequenceSystem : public WorldObject<CommandSequenceSystem>, private SequenceRunnerOwner {
public:
    static constexpr uint32_t kRunnerBlocks = 8;
    static constexpr uint32_t kEventAreaChanged = 307;

    CommandSequenceSystem() = default;
    ~CommandSequenceSystem() override;

    // Sets up the runner pool on the shared heap and attaches the frame step; false when the
    // pool cannot be set up.
    bool Initialize() override;
    // As Initialize, with the runner pool's regions from `pageSource`.
    bool InitializeWith(Allocator* pageSource);
    // Drops every live runner and terminates the pool.
    void Shutdown() override;

    // A new runner with one reference for the caller, who starts it and releases it; null when
    // the pool has no room (0x96020000 reported).
    CommandSequenceRunner* CreateRunner();
    // Updates every live runner by the frame's seconds; an ended runner leaves the list.
    void Update(DeltaTimer& timer);
    void UpdateBySeconds(float seconds);
    // Stops every live runner without running its remaining steps and empties the list.
    void ResetAll();

    // The stage was left, or a game event was heard (307 resets like a stage change).
    void OnStageLeft() { ResetAll(); }
    void OnGameEvent(uint32_t eventId);

    uint32_t GetLiveRunnerCount() const { return static_cast<uint32_t>(m_live.size()); }
    CommandSequenceRunner* GetLiveRunner(uint32_t index) const { return m_live[index]; }
    uint32_t GetRunnerBlocksInUse() const { return m_poolReady ? m_runners.GetBlocksInUse() : 0; }

private:
    void AddRunner(CommandSequenceRunner* runner) override;
    void ReleaseLiveRunners();
    void TerminatePool();

    BlockAllocator m_runners;
    bool m_poolReady = false;
    std::vector<CommandSequenceRunner*> m_live;  // one reference each
};

extern CommandSequenceSystem* g_commandSequenceSystem;
