#include "entity/core/EntityManager.h"

#include "entity/core/ComponentManagerSet.h"
#include "entity/core/EntityPreparationStep.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/scene/SceneNode.h"
#include "entity/core/tests/EntityTestFixture.h"

namespace {

using namespace entity_test;
using EntityManagerTest = EntityFixture;

TEST_F(EntityManagerTest, IdsStartAtTheFirstAndAreReusedOnlyOnce32Wait)
{
    Entity* first = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 0x02000001u);
    std::vector<EntityId> freed{first->GetId()};
    manager->DestroyEntity(first->GetId());
    for (int i = 0; i < 30; ++i) {
        Entity* entity = manager->CreateEntityNow(FreeRequest());
        ASSERT_NE(entity, nullptr);
        freed.push_back(entity->GetId());
        manager->DestroyEntity(entity->GetId());
    }
    RunUpdate();
    ASSERT_EQ(manager->GetRecycledIdCount(), 31u);
    Entity* fresh = manager->CreateEntityNow(FreeRequest());
    EXPECT_EQ(fresh->GetId(), 0x02000001u + 31) << "31 waiting ids: still a fresh one";
    manager->DestroyEntity(fresh->GetId());
    RunUpdate();
    Entity* reused = manager->CreateEntityNow(FreeRequest());
    EXPECT_EQ(reused->GetId(), freed.front() + 0x02000000u) << "the oldest, one generation on";
    EXPECT_EQ(manager->FindEntity(freed.front()), nullptr) << "the stale id finds nothing";
    EXPECT_EQ(manager->FindEntity(reused->GetId()), reused);
}

TEST_F(EntityManagerTest, SerialExhaustionFailsTheCreation)
{
    manager->SetSerialCounter(0x1FFFFFE);
    Entity* last = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetId(), 0x03FFFFFFu);
    reports.clear();
    EXPECT_EQ(manager->CreateEntityNow(FreeRequest()), nullptr);
    EXPECT_EQ(CountReports(ResultCode(0x96150000), kLevelError), 1u);
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events.back().rfind("failed", 0), 0u);
    EXPECT_EQ(manager->GetRecycledIdCount(), 0u) << "no id was issued";
}

TEST_F(EntityManagerTest, HoldFlagsKeepQueuedActivations)
{
    for (int flag : {0, 1, 2, 3, 6, 7}) {
        EntityCreateInfo request;
        request.originId = (1u << 24) | kCharacterRow;  // category 1: its activation is deferrable
        const CharacterResourceKey key{request.originId, 0, 0};
        manager->GetCharacterResourceCache().Acquire(key);
        clock.applied.holdFlags = 1u << flag;
        const uint32_t id = manager->QueueCreateEntity(request);
        (void)id;
        RunUpdate();
        ASSERT_EQ(manager->GetEntityCount(), 1u) << flag;
        Entity* entity = nullptr;
        for (EntityId candidate = 0x02000001; entity == nullptr && candidate < 0x02000100; ++candidate) {
            entity = manager->FindEntity(candidate);
        }
        ASSERT_NE(entity, nullptr);
        EXPECT_FALSE(entity->HasFlag(kEntityActive)) << flag;
        EXPECT_EQ(manager->GetQueuedActivationCount(), 1u) << flag;
        RunUpdate();
        EXPECT_FALSE(entity->HasFlag(kEntityActive)) << "still held, flag " << flag;
        clock.applied.holdFlags = 0;
        RunUpdate();
        EXPECT_TRUE(entity->HasFlag(kEntityActive)) << flag;
        manager->DestroyEntity(entity->GetId());
        RunUpdate();
        manager->GetCharacterResourceCache().Release(key, true);
    }
    // Other hold flags do not hold activations; an entity of category 0 without a deferral word
    // is activated at once even while they are held.
    clock.applied.holdFlags = 1u << 4;
    EntityCreateInfo request = FreeRequest();
    request.originId = kPropRow;
    manager->QueueCreateEntity(request);
    RunUpdate();
    EXPECT_EQ(manager->GetQueuedActivationCount(), 0u);
    clock.applied.holdFlags = 1u << 0;
    RunUpdate();
    ASSERT_TRUE(manager->AreActivationsHeld());
    Entity* prop = manager->CreateEntityNow(request);
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->HasFlag(kEntityActive)) << "category 0, no deferral word: at once";
}

TEST_F(EntityManagerTest, DestroyingRemovesAQueuedActivation)
{
    clock.applied.holdFlags = 1u << 2;
    RunUpdate();
    EntityCreateInfo request = FreeRequest();
    request.activationDeferral = 1;  // category 0, but its activation waits like a character's
    Entity* entity = manager->CreateEntityNow(request);
    ASSERT_EQ(manager->GetQueuedActivationCount(), 1u);
    manager->DestroyEntity(entity->GetId());
    EXPECT_EQ(manager->GetQueuedActivationCount(), 0u);
    EXPECT_TRUE(entity->HasFlag(kEntityDestructionRequested));
    EXPECT_TRUE(entity->IsStateBitSet(9));
    EXPECT_TRUE(entity->IsBeingRemoved());
    EXPECT_EQ(manager->FindEntity(entity->GetId()), entity) << "findable until the update";
    manager->DestroyEntity(entity->GetId());  // twice: the second is dropped without cost
    clock.applied.holdFlags = 0;
    RunUpdate();
    EXPECT_EQ(manager->GetEntityCount(), 0u);
    EXPECT_EQ(manager->GetRecycledIdCount(), 1u);
    for (const std::string& event : listener.events) {
        EXPECT_EQ(event.find("activation"), std::string::npos) << "never activated: " << event;
    }
}

TEST_F(EntityManagerTest, DestructionsComeBeforeCreationsAndABudgetStopResumes)
{
    Entity* a = manager->CreateEntityNow(FreeRequest());
    Entity* b = manager->CreateEntityNow(FreeRequest());
    const EntityId ida = a->GetId(), idb = b->GetId();
    listener.events.clear();
    manager->DestroyEntity(ida);
    manager->DestroyEntity(idb);
    manager->QueueCreateEntity(FreeRequest());
    // Every clock reading from now on is 2 ms later than the last: the 1 ms budget is spent
    // after the first destruction.
    ASSERT_EQ(StartClockWithSource(std::make_unique<SteppingTimeSource>()), 0);
    RunUpdate();
    EXPECT_EQ(manager->FindEntity(ida), nullptr);
    EXPECT_EQ(manager->FindEntity(idb), b) << "stopped after the first destruction";
    EXPECT_EQ(manager->GetQueuedCreationCount(), 1u) << "no creation looked at this frame";
    RunUpdate();
    EXPECT_EQ(manager->FindEntity(idb), nullptr);
    EXPECT_EQ(manager->GetQueuedCreationCount(), 0u);
    ASSERT_GE(listener.events.size(), 5u);
    EXPECT_EQ(listener.events[0], "before destruction " + std::to_string(ida));
    EXPECT_EQ(listener.events[2], "before destruction " + std::to_string(idb));
    EXPECT_EQ(listener.events[4].rfind("created", 0), 0u) << "the creation comes after both";
}

// A listener that queues a creation of its own while the creation walk runs.
class QueueingListener final : public EntityListener {
public:
    void OnEntityCreated(Entity& entity, const EntityCreateInfo& request) override
    {
        order.push_back(request.layoutId);
        if (queueWhileCreating && entity.GetOriginId() == kPropRow) {
            EntityCreateInfo request;
            request.originId = kPropRow;
            request.layoutId = 99;
            madeWhileCreating = g_entityManager->QueueCreateEntity(request);
            // It sits in the second queue, which cancellation does not search.
            cancelledWhileCreating = g_entityManager->CancelQueuedCreation(madeWhileCreating);
            queueWhileCreating = false;
        }
    }
    bool queueWhileCreating = true;
    bool cancelledWhileCreating = true;
    uint32_t madeWhileCreating = 0;
    std::vector<uint32_t> order;
};

TEST_F(EntityManagerTest, RequestsMadeWhileCreatingRunAfterTheFirstQueue)
{
    QueueingListener queueing;
    manager->AddEntityListener(&queueing);
    manager->QueueCreateEntity(FreeRequest());
    EntityCreateInfo second = FreeRequest();
    second.layoutId = 1;
    manager->QueueCreateEntity(second);
    RunUpdate();
    ASSERT_EQ(queueing.order.size(), 2u);
    EXPECT_EQ(queueing.order[1], 1u) << "queue A first, whole";
    EXPECT_EQ(manager->GetQueuedCreationCount(), 1u) << "made while creating: waits for the next frame";
    EXPECT_FALSE(queueing.cancelledWhileCreating);
    RunUpdate();
    ASSERT_EQ(queueing.order.size(), 3u);
    EXPECT_EQ(queueing.order[2], 99u);
    manager->RemoveEntityListener(&queueing);
}

TEST_F(EntityManagerTest, CancelledAndTakenOverRequestsLeaveTheQueue)
{
    const uint32_t a = manager->QueueCreateEntity(FreeRequest());
    const uint32_t b = manager->QueueCreateEntity(FreeRequest());
    EXPECT_NE(a, b);
    EXPECT_TRUE(manager->IsQueuedCreationReady(a));
    EXPECT_TRUE(manager->CancelQueuedCreation(a));
    EXPECT_FALSE(manager->CancelQueuedCreation(a));
    Entity* taken = manager->CreateQueuedEntityNow(b, FreeRequest());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(manager->GetQueuedCreationCount(), 0u);
    EXPECT_EQ(manager->CreateQueuedEntityNow(b, FreeRequest()), nullptr) << "no longer queued";
}

TEST_F(EntityManagerTest, ListenersHearOnlyThroughMatchingMasks)
{
    RecordingListener worldOne;
    worldOne.worldMask = 0b10;
    RecordingListener characters;
    characters.categoryMask = 0b10;
    manager->AddEntityListener(&worldOne);
    manager->AddEntityListener(&characters);

    EntityCreateInfo inWorldOne = KindSixRequest();
    inWorldOne.worldIndex = 1;
    Entity* entity = manager->CreateEntityNow(inWorldOne);  // kind 6, world 1
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->HasFlag(kEntityActive));
    // Taken before the destruction: the update below frees the entity.
    const std::string id = std::to_string(entity->GetId());
    manager->DestroyEntity(entity->GetId());
    RunUpdate();
    EXPECT_EQ(worldOne.events, (std::vector<std::string>{"created " + id, "before activation " + id,
                                                         "after activation " + id, "before destruction " + id,
                                                         "after destruction " + id}));
    EXPECT_TRUE(characters.events.empty());

    EntityCreateInfo failing;
    failing.originId = (1u << 24) | 4444;  // a character row that does not exist
    const CharacterResourceKey key{failing.originId, 0, 0};
    manager->GetCharacterResourceCache().Acquire(key);
    EXPECT_EQ(manager->CreateEntityNow(failing), nullptr);
    // The partial entity is destroyed after the failure is told.
    ASSERT_FALSE(characters.events.empty());
    EXPECT_EQ(characters.events[0].rfind("failed", 0), 0u);
    EXPECT_EQ(worldOne.events.size(), 5u) << "world 0: not heard";

    // Component managers filter the same way.
    declaring.events.clear();
    declaring.SetMasks(0b1000000, 0b1);  // kind 6, world 0 only
    manager->CreateEntityNow(inWorldOne);
    EXPECT_TRUE(declaring.events.empty());
    Entity* heard = manager->CreateEntityNow(KindSixRequest());
    ASSERT_FALSE(declaring.events.empty());
    EXPECT_EQ(declaring.events[0], "created " + std::to_string(heard->GetId()));
    manager->RemoveEntityListener(&worldOne);
    manager->RemoveEntityListener(&characters);
}

struct FailureCase {
    const char* name;
    uint32_t originId;
    uint8_t worldIndex;
    bool heard;  // requests outside the kinds and worlds are heard by nobody
};

struct CallbackLog {
    int calls = 0;
    Entity* last = reinterpret_cast<Entity*>(1);
};

void RecordCallback(void* target, const void*, Entity* entity, const EntityCreateInfo&)
{
    auto* log = static_cast<CallbackLog*>(target);
    ++log->calls;
    log->last = entity;
}

TEST_F(EntityManagerTest, FailedConstructionsTellListenersCallBackAndRecycle)
{
    const FailureCase cases[] = {
        {"origin id 0 (no table 40 row)", 0, 0, true},
        {"missing table 40 row", 12345, 0, true},
        {"kind above 9", 10u << 24, 0, false},
        {"world above 3", kPropRow, 4, false},
    };
    declaring.declare = {2, 6};
    for (const FailureCase& c : cases) {
        listener.events.clear();
        CallbackLog log;
        EntityCreateInfo request;
        request.originId = c.originId;
        request.worldIndex = c.worldIndex;
        request.callback = &RecordCallback;
        request.callbackTarget = &log;
        // Creations of non-zero kinds need their character set before anything is built.
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{c.originId, 0, 0});
        const uint32_t recycledBefore = manager->GetRecycledIdCount();
        const uint32_t fadesBefore = manager->GetComponentManagers().FadeComponentManager().GetComponentCount();
        EXPECT_EQ(manager->CreateEntityNow(request), nullptr) << c.name;
        EXPECT_EQ(log.calls, 1) << c.name;
        EXPECT_EQ(log.last, nullptr) << c.name;
        EXPECT_EQ(manager->GetRecycledIdCount(), recycledBefore + 1) << c.name;
        EXPECT_EQ(manager->GetEntityCount(), 0u) << c.name;
        EXPECT_EQ(manager->GetComponentManagers().FadeComponentManager().GetComponentCount(), fadesBefore) << c.name;
        bool toldOfFailure = false;
        for (const std::string& event : listener.events) {
            toldOfFailure = toldOfFailure || event.rfind("failed", 0) == 0;
        }
        EXPECT_EQ(toldOfFailure, c.heard) << c.name;
    }
    // A kind-6 request needs no row.
    CallbackLog log;
    EntityCreateInfo request = KindSixRequest(1234);
    request.callback = &RecordCallback;
    request.callbackTarget = &log;
    Entity* built = manager->CreateEntityNow(request);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(log.last, built);
    EXPECT_EQ(built->GetComponentMask(), ComponentMask::Of({2, 6}));
    EXPECT_EQ(manager->GetLiveEntityCount(0), 1u);
}

TEST_F(EntityManagerTest, DeclaredSetsGrowUntilStableAndAreCut)
{
    declaring.declare = {3, 11};
    declaring.secondPassTrigger = 11;
    declaring.secondPassType = 12;
    EntityCreateInfo character;
    character.originId = (1u << 24) | kCharacterRow;
    manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{character.originId, 0, 0});
    Entity* full = manager->CreateEntityNow(character);
    ASSERT_NE(full, nullptr);
    // Type 7 (attached objects) comes with every character origin; the volume sensor manager
    // adds 16 for a walking character; the model component (3) brings its fade component (2);
    // a character row brings effects (6), its access point (26) and its camera lights (53).
    EXPECT_EQ(full->GetComponentMask(), ComponentMask::Of({2, 3, 6, 7, 11, 12, 16, 26, 53}));
    EXPECT_GE(declaring.declareCalls, 2);

    EntityCreateInfo light = character;
    light.creationFlags |= kCreateUseOptionVariant;  // the light set has 3, 7 and 53 but not 11, 12 or 16
    Entity* cut = manager->CreateEntityNow(light);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetComponentMask(), ComponentMask::Of({2, 3, 6, 7, 53}));

    declaring.declare = {7, 2};
    EntityCreateInfo world1 = KindSixRequest();
    world1.worldIndex = 1;
    // Origin kind 6 brings effects (6).
    EXPECT_EQ(manager->CreateEntityNow(world1)->GetComponentMask(), ComponentMask::Of({2, 6}));
    world1.creationFlags |= kCreateAllowAttachedObjectInWorld1;
    EXPECT_EQ(manager->CreateEntityNow(world1)->GetComponentMask(), ComponentMask::Of({2, 6, 7}));
}

TEST_F(EntityManagerTest, OriginScaleComesFromTheRows)
{
    EntityCreateInfo model;
    model.originId = (2u << 24) | kModelRow;
    model.scale = 0.5f;
    EXPECT_FLOAT_EQ(GetOriginRowScale(model.originId), 3.0f);
    manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{model.originId, 0, 0});
    Entity* entity = manager->CreateEntityNow(model);
    ASSERT_NE(entity, nullptr);
    EXPECT_FLOAT_EQ(entity->GetSceneNode()->GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(GetOriginRowScale(kPropRow), 1.0f);
    EXPECT_FLOAT_EQ(GetOriginRowScale((1u << 24) | kCharacterRow), 1.0f);
}

TEST_F(EntityManagerTest, CreationsWaitForTheirCharacterResourceSet)
{
    EntityCreateInfo request;
    request.originId = (1u << 24) | kCharacterRow;
    request.resourceVariant = 3;
    manager->QueueCreateEntity(request);
    RunUpdate();
    EXPECT_EQ(manager->GetEntityCount(), 0u) << "no set for the key yet";
    EXPECT_EQ(manager->CreateEntityNow(request), nullptr);
    const CharacterResourceKey key{request.originId, 3, 0};
    manager->GetCharacterResourceCache().Acquire(key);
    RunUpdate();
    EXPECT_EQ(manager->GetEntityCount(), 1u);

    // The option key falls back to the plain key's set.
    request.creationFlags |= kCreateUseOptionVariant;
    EXPECT_NE(manager->CreateEntityNow(request), nullptr);

    // A character row with its shared-resources byte waits for the shared reference.
    EntityCreateInfo shared;
    shared.originId = (1u << 24) | kSharedCharacterRow;
    manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{shared.originId, 0, 0});
    CharacterResourceRef reference;
    reference.Assign(CharacterResourceKey{(1u << 24) | 777, 0, 0});
    manager->SetSharedCharacterResources(&reference, nullptr);
    EXPECT_TRUE(reference.IsReady()) << "no component manager asked for files: ready";
    EXPECT_NE(manager->CreateEntityNow(shared), nullptr);
    manager->SetSharedCharacterResources(nullptr, nullptr);
}

// A first preparation step that stays pending until told.
class HeldStep final : public EntityPreparationStep {
public:
    int32_t Start(void*, const EntityCreateInfo&) override
    {
        ++starts;
        return answer;
    }
    bool IsPending(void*, const EntityCreateInfo&) override { return pending; }
    int32_t answer = kStarted;
    bool pending = true;
    int starts = 0;
};

TEST_F(EntityManagerTest, PreparationStepsHoldTheirRequestAndLaterOnes)
{
    HeldStep step;
    EntityCreateInfo stepped = FreeRequest();
    stepped.firstStep = &step;
    manager->QueueCreateEntity(stepped);
    HeldStep otherStep;
    otherStep.pending = false;
    EntityCreateInfo later = FreeRequest();
    later.firstStep = &otherStep;
    manager->QueueCreateEntity(later);
    manager->QueueCreateEntity(FreeRequest());  // no step: built
    RunUpdate();
    EXPECT_EQ(step.starts, 1);
    EXPECT_EQ(otherStep.starts, 1);
    EXPECT_EQ(manager->GetEntityCount(), 1u) << "a later request with a first step waits too";
    RunUpdate();
    EXPECT_EQ(step.starts, 1) << "started once";
    step.pending = false;
    RunUpdate();
    EXPECT_EQ(manager->GetEntityCount(), 3u);

    HeldStep failing;
    failing.answer = EntityPreparationStep::kFailed;
    EntityCreateInfo prepareOnly = FreeRequest();
    prepareOnly.firstStep = &failing;
    prepareOnly.creationFlags |= kCreatePrepareOnly;
    const uint32_t id = manager->QueueCreateEntity(prepareOnly);
    RunUpdate();
    RunUpdate();
    EXPECT_EQ(failing.starts, 1) << "prepare-only: steps run once";
    EXPECT_EQ(manager->GetEntityCount(), 3u) << "never built";
    EXPECT_TRUE(manager->CancelQueuedCreation(id));
}

// The entity count the skeleton manager's late step saw at game end (-1: not run).
int64_t g_entityCountAtQueuedBindingStep = -1;

TEST_F(EntityManagerTest, ShutdownStepDestroysEverythingAndStartsIdsOver)
{
    for (int i = 0; i < 5; ++i) {
        manager->CreateEntityNow(FreeRequest());
    }
    manager->DestroyEntity(0x02000002);
    FrameDelegate queuedBindings;
    queuedBindings.BindPlain(
        [](DeltaTimer&) { g_entityCountAtQueuedBindingStep = static_cast<int64_t>(g_entityManager->GetEntityCount()); });
    ASSERT_TRUE(RegisterFrameStep(FrameStep::kComponentType5ManagerStep4, queuedBindings));
    manager->DestroyAllEntities();
    UnregisterFrameStep(FrameStep::kComponentType5ManagerStep4);
    EXPECT_EQ(g_entityCountAtQueuedBindingStep, 0) << "the queued skeleton bindings go once every entity has";
    EXPECT_EQ(manager->GetEntityCount(), 0u);
    EXPECT_EQ(manager->GetQueuedDestructionCount(), 0u);
    EXPECT_EQ(manager->GetSerialCounter(), 0u);
    EXPECT_EQ(manager->CreateEntityNow(FreeRequest())->GetId(), 0x02000001u);
}

TEST_F(EntityManagerTest, RowListsSkipPositionZeroAndStageListenerRegisters)
{
    ASSERT_TRUE(manager->LoadTables());
    uint32_t count = 0;
    const int32_t* list = manager->GetRowList(0, &count);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(list[0], 4);  // rows sorted 3, 4, 9: position 0 is not read
    EXPECT_EQ(list[1], 9);
    EXPECT_EQ(manager->GetRowList(1, &count), nullptr);
    ASSERT_EQ(g_mapManager->GetListeners().size(), 1u);
    EXPECT_EQ(g_mapManager->GetListeners()[0], static_cast<StageListener*>(manager));
    g_mapManager->NotifyStageLeft();
    manager->Shutdown();
    EXPECT_TRUE(g_mapManager->GetListeners().empty());
}

}  // namespace

namespace {

TEST_F(EntityManagerTest, PendingTransformsApplyOnlyToFlaggedListMembers)
{
    EntityCreateInfo listed = FreeRequest();  // creation flag 5 is among the defaults
    EntityCreateInfo unlisted = FreeRequest();
    unlisted.creationFlags &= ~kCreateDeferredTransform;
    Entity* a = manager->CreateEntityNow(listed);
    Entity* b = manager->CreateEntityNow(unlisted);
    ASSERT_EQ(manager->GetDeferredTransformList().size(), 1u);
    EXPECT_TRUE(a->HasFlag(kEntityDeferredTransform));
    EXPECT_FALSE(b->HasFlag(kEntityDeferredTransform));
    for (Entity* entity : {a, b}) {
        entity->pendingPosition.local = {3.0f, 4.0f, 5.0f};
        entity->pendingRotation[1] = 0.5f;
        entity->SetFlags(kEntityTransformPending);
    }
    DeltaTimer timer;
    manager->ApplyDeferredTransforms(timer);
    EXPECT_FLOAT_EQ(a->GetSceneNode()->GetPosition()[2], 5.0f);
    EXPECT_FLOAT_EQ(a->GetSceneNode()->GetRotation()[1], 0.5f);
    EXPECT_FALSE(a->HasFlag(kEntityTransformPending));
    EXPECT_TRUE(b->HasFlag(kEntityTransformPending)) << "not on the list: left alone";
    manager->DestroyEntity(a->GetId());
    RunUpdate();
    EXPECT_TRUE(manager->GetDeferredTransformList().empty());
}

}  // namespace

namespace {

// Asks for activation while the entity is still being built.
class EarlyActivator final : public EntityListener {
public:
    void OnEntityCreated(Entity& entity, const EntityCreateInfo&) override { answer = entity.Activate(); }
    bool answer = true;
};

TEST_F(EntityManagerTest, ActivationAskedBeforeReadyWaitsForTheEndOfConstruction)
{
    EarlyActivator early;
    manager->AddEntityListener(&early);
    EntityCreateInfo request = FreeRequest();
    request.creationFlags &= ~kCreateActivate;
    Entity* entity = manager->CreateEntityNow(request);
    manager->RemoveEntityListener(&early);
    ASSERT_NE(entity, nullptr);
    EXPECT_FALSE(early.answer) << "not ready: only marked";
    EXPECT_TRUE(entity->HasFlag(kEntityReady));
    EXPECT_TRUE(entity->HasFlag(kEntityActive)) << "the end of construction activates it";
    EXPECT_FALSE(entity->HasFlag(kEntityActivationPending));
    EXPECT_FALSE(entity->Activate()) << "already active";

    Entity* idle = manager->CreateEntityNow(request);
    EXPECT_FALSE(idle->HasFlag(kEntityActive));
    std::thread other([idle] { EXPECT_TRUE(idle->Activate()) << "queued from another thread"; });
    other.join();
    EXPECT_FALSE(idle->HasFlag(kEntityActive));
    RunUpdate();
    EXPECT_TRUE(idle->HasFlag(kEntityActive));
}

}  // namespace

namespace {

class NullModelSource final : public RenderModelSource {
public:
    std::unique_ptr<RenderModel> BuildRenderModel(uint8_t, bool) override { return nullptr; }
};

class NullModelSet final : public ModelSetSource {
public:
    std::unique_ptr<ModelSetBuildResult> BeginBuild(uint8_t const*) override { return nullptr; }
    uint32_t GetTopLevelNodeCount() const override { return 0; }
    void BuildNode(uint32_t, ModelSetBuildResult&) override {}
};

TEST_F(EntityManagerTest, CancellingAQueuedCreationCancelsItsModelRequests)
{
    NullModelSource model;
    NullModelSet modelSet;
    const uint32_t id = manager->QueueCreateEntity(FreeRequest());
    ASSERT_TRUE(manager->GetRenderModelRequests().Add({id, 0}, &model, 0, 0));
    ASSERT_TRUE(manager->GetRenderModelRequests().Add({id + 1, 0}, &model, 0, 0));
    ModelSetBuildDescription description;
    description.source = &modelSet;
    ASSERT_TRUE(manager->GetModelSetBuilds().Add({id, 0}, description));
    ASSERT_TRUE(manager->CancelQueuedCreation(id));
    EXPECT_EQ(manager->GetRenderModelRequests().GetIndexedCount(), 1u) << "only the other serial stays";
    EXPECT_EQ(manager->GetModelSetBuilds().GetIndexedCount(), 0u);
    manager->OnStageLeft();
    EXPECT_EQ(manager->GetRenderModelRequests().GetRequestCount(), 0u);
    EXPECT_EQ(model.ReferenceCount(), 1);
}

}  // namespace

namespace {

EntityCreateInfo CharacterRequest(EntityManager* manager)
{
    EntityCreateInfo request;
    request.originId = (1u << 24) | kCharacterRow;
    manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
    return request;
}

TEST_F(EntityManagerTest, APreparationStartedWithTheListClosedAndNoBudgetWaitsForTheOpenPhase)
{
    ASSERT_EQ(StartClock(), 0);
    const uint32_t id = manager->QueueCreateEntity(CharacterRequest(manager));
    DeltaTimer timer;
    clock.StampFrameStart();
    clock.frameStart -= 1000000000LL;  // the frame budget is spent
    manager->Update(timer);            // the list is closed: the job only defers itself
    CharacterPreparationRequest* preparation = manager->GetCharacterPreparations().Find(id);
    ASSERT_NE(preparation, nullptr);
    EXPECT_TRUE(preparation->IsDeferred());
    EXPECT_EQ(manager->GetEntityCount(), 0u) << "the creation waits for its preparation";
    EXPECT_FALSE(manager->IsQueuedCreationReady(id));

    manager->OpenCharacterPreparationList(timer);  // re-submits the deferred job, which now runs
    EXPECT_FALSE(preparation->IsDeferred());
    manager->Update(timer);
    EXPECT_EQ(manager->GetEntityCount(), 1u);
    EXPECT_EQ(manager->GetCharacterPreparations().Find(id), nullptr) << "freed once its creation was built";
    EXPECT_EQ(manager->GetCharacterPreparations().GetRequestCount(), 0u);
}

TEST_F(EntityManagerTest, OnlyCharacterKindsWithTheFlagGetAPreparation)
{
    EntityCreateInfo prop = FreeRequest();
    ASSERT_TRUE(prop.HasFlag(kCreateUsePreparationRequest));
    EntityCreateInfo noFlag = CharacterRequest(manager);
    noFlag.creationFlags &= ~uint32_t(kCreateUsePreparationRequest);
    const uint32_t propId = manager->QueueCreateEntity(prop);
    const uint32_t kindSixId = manager->QueueCreateEntity(KindSixRequest());
    const uint32_t noFlagId = manager->QueueCreateEntity(noFlag);
    DeltaTimer timer;
    manager->Update(timer);
    for (uint32_t id : {propId, kindSixId, noFlagId}) {
        EXPECT_EQ(manager->GetCharacterPreparations().Find(id), nullptr);
    }
    EXPECT_EQ(manager->GetCharacterPreparations().GetRequestCount(), 0u);
}

}  // namespace
