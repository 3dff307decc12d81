#pragma once
// The game's frame driver. Created by the GameApplication at start-up and called once per
// platform tick. It owns the 369 frame phases and their nodes, the GameFrameClock and the
// world systems' start-up state machine: each frame it advances the start-up state by at most
// one step and then runs every phase in order; at the end it stops and tears down what the
// builder made. Main thread only; nodes may submit jobs that run on the game pool.
#include <cstdint>
#include <vector>

#include "game/loop/FrameStep.h"
#include "game/loop/GameFrameClock.h"
#include "game/loop/PhaseNode.h"

class DeltaTimer;
class GameLoopHooks;
class JobTable;
class ParallelJob;
class WorldObjectBuilder;
class WorldSystem;

// The 369 phase heads and every node added to them.
class FramePhaseSet {
public:
    static constexpr uint32_t kPhaseCount = 369;

    FramePhaseSet();
    ~FramePhaseSet();
    FramePhaseSet(const FramePhaseSet&) = delete;
    FramePhaseSet& operator=(const FramePhaseSet&) = delete;

    // A new unbound node appended to the phase; null for a phase of 369 or more.
    PhaseNode* AddNode(uint32_t phase);
    // Destroys every node (each unbinds and unlinks itself).
    void DestroyNodes();

    PhaseNode* FirstNode(uint32_t phase) const { return m_heads[phase].Next(); }
    const std::vector<PhaseNode*>& Nodes() const { return m_nodes; }

private:
    PhaseNode m_heads[kPhaseCount];
    std::vector<PhaseNode*> m_nodes;
};

class GameLoop {
public:
    // Start-up states, taken in the order 1, 2, 3, 5, 4, 6, 7.
    enum StartupState : uint8_t {
        kConstructed = 0,
        kWaitingForData = 1,
        kDataReady = 2,
        kLoadingSystemSave = 3,
        kRequestingSaveExamination = 4,
        kLoadingConfiguration = 5,
        kWaitingForSystems = 6,
        kRunning = 7,
    };

    GameLoop();
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    // Builds the game's world: the job system and table, the systems of the creation order,
    // the frame phase graph; true when all of it was built.
    bool BuildWorldSystems(GameLoopHooks* hooks, uint32_t gameWorkers = 0);
    // The frame phase graph from the frame schedule (needs the JobTable).
    bool BuildFramePhaseGraph();

    PhaseNode* AddPhaseNode(uint32_t phase);
    ParallelJob* AddSubmitJoinJob(JobTable& table, uint32_t submitPhase, uint32_t joinPhase, uint32_t jobIndex,
                                  uint32_t joinIndex, uint32_t channelMask, uint32_t holdMask);
    ParallelJob* AddSubmitJob(JobTable& table, uint32_t phase, uint32_t jobIndex, uint32_t channelMask,
                              uint32_t holdMask);

    // One start-up step, then every phase; false (and no phases) when a start-up pass failed.
    bool Update(DeltaTimer& timer);
    void RunPhases(DeltaTimer& timer);

    bool RunDataReadyPass();
    bool PollReadyPass();
    bool RunStartPass();

    void OnFocusChanged(bool minimised, bool inactive, const char* activityText);

    // What the renderer's frame update calls once per render frame: submits the render-side
    // frame job with a fresh timer.
    void SubmitRendererFrameJob();
    // The render-side job was rearmed for a submission that did not come (its hook did not run
    // that frame): skip it so that the jobs waiting for it go on. Runs at the top of Update.
    void SettleRendererFrameJob();

    void Shutdown();

    // The builder of the world objects; not owned. Without one only the job system, the job
    // table and the frame graph are built.
    void SetWorldObjectBuilder(WorldObjectBuilder* builder) { m_builder = builder; }
    // World systems in creation order, for the start-up passes (the builder hands them over;
    // not owned: the builder's destroy pass destroys them).
    void AddWorldSystem(WorldSystem* system) { m_worldSystems.push_back(system); }

    GameFrameClock& Clock() { return m_clock; }
    FramePhaseSet& Phases() { return m_phases; }
    uint8_t GetStartupState() const { return m_startupState; }
    void SetStartupState(uint8_t state) { m_startupState = state; }
    bool IsFocusLost() const { return m_focusLost; }
    bool IsUiUpdated() const { return m_uiUpdated; }
    void SetUiUpdated(bool updated) { m_uiUpdated = updated; }
    GameLoopHooks* Hooks() const { return m_hooks; }

    static constexpr uint32_t kRendererFrameJob = 75;

private:
    void StepStartup(bool& failed);

    GameLoopHooks* m_hooks = nullptr;
    WorldObjectBuilder* m_builder = nullptr;
    FramePhaseSet m_phases;
    GameFrameClock m_clock;
    std::vector<WorldSystem*> m_worldSystems;
    uint8_t m_startupState = kConstructed;
    bool m_focusLost = false;
    uint8_t m_savedInputEnabled = 1;  // the input switch from before the focus went
    bool m_uiUpdated = false;
    uint8_t m_savedInputEnable = 0;
    bool m_ownsJobSystem = false;
};

extern GameLoop* g_gameLoop;
