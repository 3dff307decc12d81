// The animation component manager's fourteen frame steps over 512 components (each with its
// binding and a recording physics character) against tbb::parallel_for running the same
// per-component work: the posted steps and the two parallel jobs over the components on four
// threads, the calling-thread steps in a plain loop, the scheduler's stages called the same. Both
// on four threads (the calling thread and three workers), measured in the same run.
#include <benchmark/benchmark.h>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <memory>
#include <vector>

#include "entity/components/AnimationComponentManager.h"
#include "entity/core/ComponentTypeTable.h"
#include "entity/core/Entity.h"
#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JobTable.h"
#include "game/loop/FrameSchedule.h"
#include "game/loop/FrameStepRegistry.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/CharacterPhysicsScheduler.h"
#include "physics/PhysicsCharacter.h"
#include "platform/core/DeltaTimer.h"
#include "story/CharacterAnimationBinding.h"

namespace {

constexpr uint32_t kStepWorkers = 3;
constexpr uint32_t kAnimated = 512;

// 512 animation components of the manager, each on its own entity with a binding.
class AnimatedCrowd {
public:
    AnimatedCrowd() : manager(kComponentTypeTable[3])
    {
        CharacterPhysicsManager::Create();
        manager.Initialize();
        for (uint32_t i = 0; i < kAnimated; ++i) {
            entities.push_back(std::make_unique<Entity>(i + 1, (1u << 24) | 11, nullptr));
            auto* component = static_cast<AnimationComponent*>(manager.CreateComponent(i + 1));
            component->SetEntity(entities.back().get());
            component->AdoptBinding(new CharacterAnimationBinding());
        }
    }
    ~AnimatedCrowd()
    {
        manager.Release();
        CharacterPhysicsManager::Destroy();
    }

    AnimationComponentManager manager;
    std::vector<std::unique_ptr<Entity>> entities;
};

void BM_FourteenAnimationSteps(benchmark::State& state)
{
    auto* jobs = new GameJobSystem();
    jobs->Start(kStepWorkers);
    JobTable::Create();
    {
        AnimatedCrowd crowd;
        std::vector<const FrameDelegate*> steps;
        for (FrameStep step : AnimationComponentManager::FrameSteps()) {
            steps.push_back(FindFrameStep(step));
        }
        DeltaTimer phase;
        phase.delta = 10000;  // 1/30 s
        for (auto _ : state) {
            for (const FrameDelegate* step : steps) {
                DeltaTimer timer = phase;
                step->Invoke(timer);
            }
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAnimated));
    }
    JobTable::Destroy();
    delete jobs;
}
BENCHMARK(BM_FourteenAnimationSteps)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The peer: the same per-component operations, the posted ones through tbb::parallel_for.
void BM_TbbParallelForAnimationWork(benchmark::State& state)
{
    tbb::task_arena arena(static_cast<int>(kStepWorkers + 1));
    AnimatedCrowd crowd;
    std::vector<AnimationComponent*> items;
    for (uint64_t i = 0; i < crowd.manager.GetLiveList().Size(); ++i) {
        items.push_back(crowd.manager.GetLive(i));
    }
    CharacterPhysicsScheduler& scheduler = *g_characterPhysicsScheduler;
    DeltaTimer phase;
    phase.delta = 10000;
    auto parallel = [&](auto work) {
        arena.execute([&] { tbb::parallel_for(size_t(0), items.size(), [&](size_t i) { work(*items[i]); }); });
    };
    for (auto _ : state) {
        parallel([](AnimationComponent& c) { c.GetTimelinePlayer().DispatchEvents(); });
        for (AnimationComponent* c : items) {
            DeltaTimer scaled = phase;
            c->GetEntity()->GetTimeScale(scaled);
            c->GetTimelinePlayer().ResolvePose(0);
            c->GetTimelinePlayer().StartPendingAction();
            c->GetTimelinePlayer().AdvanceTracks(scaled.DeltaSeconds());
        }
        for (AnimationComponent* c : items) {
            c->GetTimelinePlayer().FinishTracks();
        }
        parallel([&](AnimationComponent& c) {
            DeltaTimer scaled = phase;
            c.GetEntity()->GetTimeScale(scaled);
            c.GetTimelinePlayer().Step(scaled.DeltaSeconds());
        });
        scheduler.WaitBackgroundJobs();
        parallel([](AnimationComponent& c) { c.ResetLightingSample(); });
        parallel([&](AnimationComponent& c) {
            DeltaTimer scaled = phase;
            c.GetEntity()->GetTimeScale(scaled);
            if (c.Update(scaled) && scheduler.ScheduleCharacter(c.GetBinding()->GetPhysicsCharacter())) {
                c.GetEntity()->ClearFlags(0x1000);
            } else {
                c.GetEntity()->SetFlags(0x1000);
            }
        });
        scheduler.PassTimeStep(static_cast<float>(phase.DeltaSeconds()));
        scheduler.StartOn(nullptr);
        scheduler.AllowBatches();
        parallel([](AnimationComponent& c) { c.SyncPhysicsPosition(); });
        scheduler.ReleaseBatches();
        scheduler.WaitChains();
        for (AnimationComponent* c : items) {
            c->ReadPhysicsState(true);
        }
        scheduler.WaitFrame();
        scheduler.StartInstantiation();
        scheduler.FinishInstantiation();
        scheduler.HelpIndependent();
        scheduler.WaitPumps();
        scheduler.EndFrame();
        parallel([](AnimationComponent& c) { benchmark::DoNotOptimize(c.GetSceneNode()); });
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAnimated));
}
BENCHMARK(BM_TbbParallelForAnimationWork)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
