#pragma once
// FadeComponentManager: the manager of the fade components (type 2): a pool of exactly 2560
// components, the update list (the components that move or fade, kept in the live list) and the
// pending list of components queued for registration. Each frame a registration job (started at
// phase 295) registers the queued components and marks every listed component moved, a fade job
// (started at phase 324, after it) advances their fades with the frame's real delta, and phase
// 330 waits for both. Its initialisation installs the fade components' visibility and draw
// callbacks in the render scene's visible-item registry; its release removes them. Main thread,
// except the two jobs (on the game's worker pool) and the callbacks (the renderer's workers).
#include <cstdint>
#include <vector>

#include "entity/core/FadeComponent.h"
#include "entity/core/PooledComponentManager.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/CallableJobs.h"

struct DetailLevelEntityState;
struct DetailLevelRecord;
struct VisibleItem;
struct VisibleItemView;
class VisibleItemRegistry;

class FadeComponentManager final : public PooledComponentManager<FadeComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    ~FadeComponentManager() override;

    bool Initialize() override;
    void Release() override;

    // Appends to the pending list and marks the component queued.
    void QueueComponent(FadeComponent* component);
    // Only for a queued component: takes it out (order kept) and clears the mark.
    void DequeueComponent(FadeComponent* component);
    // Puts a component back on the update list (nothing when it is listed).
    void ListForUpdate(FadeComponent* component);
    const std::vector<FadeComponent*>& GetPendingList() const { return m_pending; }

    // The three frame steps (phases 295, 324 and 330).
    void StartRegistration(DeltaTimer& timer);
    void StartFades(DeltaTimer& timer);
    // The detail-level system's evaluation of every record with this frame's settings (the
    // controlled character's place); run at the end of the wait step. Returns the records done.
    uint32_t EvaluateDetailLevels();
    void WaitForJobs(DeltaTimer& timer);
    // The jobs' work, callable on their own (tests, benchmarks).
    void RunRegistration();
    void RunFades(float seconds);

    // The renderer's callbacks (installed in the registry while the manager is initialised).
    static uint32_t VisibilityCallback(void* context, VisibleItem& item, const VisibleItemView& view, uint32_t requested);
    static void DrawCallback(void* context, VisibleItem& item, const VisibleItemView& view, uint32_t views);
    uint64_t GetDrawCount() const { return m_draws; }
    // What the detail-level evaluation reads of a record's entity: its fade component's hiding
    // and level, its flags, place and bounds centre. False without an entity.
    static bool ReadDetailLevelState(const DetailLevelRecord& record, DetailLevelEntityState* out);

protected:
    void OnComponentCreated(EntityId id, FadeComponent& component) override;
    void OnComponentDestroying(EntityId id, FadeComponent& component) override;

private:
    void RegisterFrameSteps();
    void UnregisterFrameSteps();

    std::vector<FadeComponent*> m_pending;
    EventJob m_registrationJob;
    EventJob m_fadeJob;
    DeltaTimer m_jobTimer;
    VisibleItemRegistry* m_registry = nullptr;
    uint64_t m_draws = 0;
    bool m_registrationStarted = false;
    bool m_registrationRunning = false;
    bool m_fadeRunning = false;
    bool m_stepsRegistered = false;
};
