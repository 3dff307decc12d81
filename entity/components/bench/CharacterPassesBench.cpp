// The character manager's twelve frame passes over 160 characters with no physics world (the
// posted calls run on the calling thread from their pools), measured against the frame budget of
// 6,000 µs; and a standing non-leader's ground probe against a plain loop that makes the same
// horizontal-distance test over the same positions; and the push-out with full contact buffers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "game/jobs/JobTable.h"
#include "game/loop/FrameSchedule.h"
#include "game/loop/FrameStepRegistry.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

namespace {

constexpr uint32_t kCharacters = 160;
constexpr double kFrameBudgetMicroseconds = 6000.0;

// Declares attached objects, a body and a character for every entity it hears.
class CharacterDeclarer final : public ComponentManager {
public:
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows&) override
    {
        mask.Set(7);
        mask.Set(10);
        mask.Set(14);
    }
    bool Initialize() override { return true; }
    void Release() override {}
    Component* CreateComponent(EntityId) override { return nullptr; }
    bool DestroyComponent(EntityId) override { return false; }
    Component* FindComponent(EntityId) const override { return nullptr; }
};

// 160 characters standing on a grid in one sector, each with ground found under it last frame.
class CharacterWorld {
public:
    CharacterWorld()
    {
        SceneNodePoolParameters parameters;
        parameters.capacity = 4096;
        SceneNodePool::Create(parameters);
        RegisterCharacterComponentClasses();
        manager = CreateWorldObject<EntityManager>();
        g_entityManager = manager;
        manager->Initialize();
        manager->AddComponentManagerListener(&declarer);
        g_parallelForContextRegistry = new ParallelForContextRegistry();
        sector = SceneNodePool::Get()->CreateNode(0);
        EntityCreateInfo request;
        request.originId = 6u << 24;
        request.creationFlags = 0;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        for (uint32_t i = 0; i < kCharacters; ++i) {
            Entity* entity = manager->CreateEntityNow(request);
            WorldPosition place;
            place.sector = sector;
            place.local = Vector3{static_cast<float>(i % 16) * 2.0f, 0.0f, static_cast<float>(i / 16) * 2.0f};
            entity->SetWorldPosition(place);
            CharacterComponent* character = entity->GetCharacterComponent();
            character->animation = reinterpret_cast<AnimationComponent*>(&standIn);
            character->groundHit.sector = sector;
            character->groundHit.body = &standIn;
            character->groundProbeOrigin = place;
            characters.push_back(character);
            positions.push_back(place);
        }
    }
    ~CharacterWorld()
    {
        sector->Release();
        manager->RemoveComponentManagerListener(&declarer);
        manager->Shutdown();
        DestroyWorldObject(manager);
        g_entityManager = nullptr;
        delete g_parallelForContextRegistry;
        g_parallelForContextRegistry = nullptr;
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
        SceneNodePool::Destroy();
    }

    EntityManager* manager = nullptr;
    CharacterDeclarer declarer;
    SceneNode* sector = nullptr;
    std::vector<CharacterComponent*> characters;
    std::vector<WorldPosition> positions;
    int standIn = 0;
};

bool IsCharacterPass(FrameStep step)
{
    switch (step) {
    case FrameStep::kCharacterComponentManagerStep1:
    case FrameStep::kCharacterComponentManagerStep2:
    case FrameStep::kCharacterComponentManagerStep3:
    case FrameStep::kCharacterComponentManagerStep4:
    case FrameStep::kCharacterComponentManagerStep5:
    case FrameStep::kCharacterComponentManagerStep6:
    case FrameStep::kCharacterComponentManagerStep7:
    case FrameStep::kCharacterComponentManagerStep8:
    case FrameStep::kCharacterComponentManagerStep9:
    case FrameStep::kCharacterComponentManagerStep10:
    case FrameStep::kCharacterComponentManagerStep11:
    case FrameStep::kCharacterComponentManagerStep12: return true;
    default: return false;
    }
}

void BM_TwelveCharacterPasses(benchmark::State& state)
{
    CharacterWorld world;
    std::vector<const FrameDelegate*> passes;
    for (size_t i = 0; i < frame_schedule::EntryCount(); ++i) {
        const ScheduleEntry& entry = frame_schedule::Entries()[i];
        if (entry.kind != ScheduleNodeKind::kJoin && IsCharacterPass(entry.step) && FindFrameStep(entry.step) != nullptr) {
            passes.push_back(FindFrameStep(entry.step));
        }
    }
    DeltaTimer phase;
    phase.delta = 10000;  // 1/30 s
    for (auto _ : state) {
        for (const FrameDelegate* pass : passes) {
            DeltaTimer timer = phase;
            pass->Invoke(timer);
        }
    }
    state.counters["passes"] = static_cast<double>(passes.size());
    state.counters["budget_us"] = kFrameBudgetMicroseconds;
}
BENCHMARK(BM_TwelveCharacterPasses)->Unit(benchmark::kMicrosecond);

void BM_ProbeGroundStandingNonLeaders(benchmark::State& state)
{
    CharacterWorld world;
    for (auto _ : state) {
        for (CharacterComponent* character : world.characters) {
            character->ProbeGround(1.0f / 30.0f);
        }
    }
}
BENCHMARK(BM_ProbeGroundStandingNonLeaders)->Unit(benchmark::kNanosecond);

// The peer: the same horizontal distance from the last probe point, over the same positions.
void BM_PlainHorizontalDistanceLoop(benchmark::State& state)
{
    CharacterWorld world;
    std::vector<WorldPosition> origins = world.positions;
    for (auto _ : state) {
        uint32_t reprobe = 0;
        for (size_t i = 0; i < world.characters.size(); ++i) {
            WorldPosition now;
            world.characters[i]->GetEntity()->GetWorldPosition(&now);
            Vector3 moved;
            WorldPosition::Difference(&moved, origins[i], now);
            const float across = std::sqrt(moved.x * moved.x + moved.z * moved.z);
            reprobe += across > 0.5f || moved.y > 0.5f ? 1 : 0;
        }
        benchmark::DoNotOptimize(reprobe);
    }
}
BENCHMARK(BM_PlainHorizontalDistanceLoop)->Unit(benchmark::kNanosecond);

// The push-out of a crowded frame: every character with 8 volumes of 8 contacts each (8 touched
// bodies, half of them neighbours), then handing 8 pushes to its neighbours and telling 8
// partners; measured against the same frame budget.
void BM_PushOutFullContactBuffers(benchmark::State& state)
{
    CharacterWorld world;
    const uint32_t count = static_cast<uint32_t>(world.characters.size());
    std::vector<CharacterProxy*> proxies;
    for (CharacterComponent* character : world.characters) {
        auto* proxy = new CharacterProxy;
        proxy->mass = 60.0f;
        character->attachedObjects->SetProxy(proxy);
        proxies.push_back(proxy);
    }
    auto* volume = new AttachedCollisionObject;
    ShapeDesc sphere;
    sphere.SetSphere(0.4f, 255);
    volume->Setup(sphere, WorldPosition{}, Vector3{});
    volume->SetVolumeKind(1, nullptr);
    for (auto _ : state) {
        for (uint32_t c = 0; c < count; ++c) {
            CharacterComponent* character = world.characters[c];
            character->noContactData = 0;
            character->pushPartnerCount = 0;
            for (uint32_t s = 0; s < CharacterComponent::kMaxPushAccumulators; ++s) {
                VolumeContactSet& set = character->volumeContacts[s];
                set.volume = volume;
                volume->AddRef();
                set.contactCount = VolumeContactSet::kMaxContacts;
                for (uint32_t k = 0; k < VolumeContactSet::kMaxContacts; ++k) {
                    VolumeContact& contact = set.contacts[k];
                    contact.bodyKey = k + 1;
                    contact.push = Vector3{0.01f * static_cast<float>(k), 0.0f, 0.02f * static_cast<float>(s)};
                    contact.otherId = k % 2 == 0 ? world.characters[(c + k + 1) % count]->entityId : 0;
                    contact.valid = 1;
                    contact.characterContact = k % 2 == 0 ? 1 : 0;
                }
            }
            character->volumeContactCount = CharacterComponent::kMaxPushAccumulators;
            character->ComputePushOut();
            character->pushAccumulatorCount = CharacterComponent::kMaxPushAccumulators;
            for (uint32_t r = 0; r < CharacterComponent::kMaxPushAccumulators; ++r) {
                character->pushRecords[r] = PushRecord{};
                character->pushRecords[r].otherId = world.characters[(c + r + 1) % count]->entityId;
                character->pushRecords[r].push.Add(Vector3{0.01f, 0.0f, 0.0f});
            }
        }
        for (CharacterComponent* character : world.characters) {
            character->ApplyPushOut();
            character->motionDelta = Vector3{};
        }
    }
    for (CharacterComponent* character : world.characters) {
        character->attachedObjects->SetProxy(nullptr);
    }
    for (CharacterProxy* proxy : proxies) {
        proxy->Release();
    }
    volume->Release();
    state.counters["budget_us"] = kFrameBudgetMicroseconds;
}
BENCHMARK(BM_PushOutFullContactBuffers)->Unit(benchmark::kMicrosecond);

}  // namespace
