#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "data/resource/Resource.h"
#include "entity/character/DetailLevelComponent.h"
#include "entity/character/ModelSetSkeleton.h"
#include "entity/character/ModelSetSkeletonSteps.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/character/ModelSkeletonComponent.h"
#include "entity/model/SkeletonAnimationPlayer.h"
#include "entity/core/ComponentTypeTable.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/LocatorComponentManager.h"
#include "entity/core/OriginRows.h"
#include "game/loop/FrameSchedule.h"
#include "game/loop/FrameStepRegistry.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/CharacterPhysicsScheduler.h"
#include "physics/PhysicsCharacter.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "tools/content/TestTableSet.h"
#include "world/StreamingLodSystem.h"

namespace {

TEST(ModelSetSkeletonTest, TheAnimationTimeWrapsBackIntoItsLength)
{
    PhysicsCharacter object;
    const struct {
        float time;
        float length;
        double advance;
        float expected;
        const char* why;
    } cases[] = {
        {2.4f, 1.0f, 0.1, 0.5f, "2.5 on a length of 1 becomes 0.5"},
        {1.9f, 1.0f, 0.1, 1.0f, "2.0 becomes 1.0: the length is taken while the time stays above it"},
        {0.5f, 1.0f, 0.25, 0.75f, "inside the length nothing wraps"},
        {5.0f, 0.0f, 0.5, 5.5f, "a length of 0 never wraps (and never hangs)"},
        {5.0f, 1e-8f, 0.5, 5.5f, "nor does a length below the float epsilon"},
        {5.0f, -1.0f, 0.5, 5.5f, "an unknown length"},
        {1.0e6f, 3.0f, 0.0, 1.0f, "a large time wraps in one step"},
    };
    for (const auto& c : cases) {
        ModelSetSkeleton skeleton;
        skeleton.animatedObject = &object;
        skeleton.flags = ModelSetSkeleton::kPlaying;
        skeleton.animationTime = c.time;
        skeleton.animationLength = c.length;
        skeleton.Advance(c.advance);
        EXPECT_NEAR(skeleton.animationTime, c.expected, 1e-4f) << c.why;
    }
}

TEST(ModelSetSkeletonTest, FadesWeightTheAdvanceAndARateOfZeroFreezesIt)
{
    PhysicsCharacter object;
    ModelSetSkeleton skeleton;
    skeleton.animatedObject = &object;
    skeleton.flags = ModelSetSkeleton::kPlaying | ModelSetSkeleton::kFading;
    skeleton.Advance(1.0);
    EXPECT_EQ(skeleton.animationTime, 0.0f) << "rate 0 freezes";
    skeleton.fadeRate = 2.0f;
    skeleton.Advance(1.0);
    EXPECT_FLOAT_EQ(skeleton.fadeTime, 1.0f);
    EXPECT_FLOAT_EQ(skeleton.animationTime, 0.5f) << "halfway into the fade in";
    skeleton.fadeRate = -2.0f;
    skeleton.fadeTime = 0.0f;
    skeleton.Advance(1.0);
    EXPECT_FLOAT_EQ(skeleton.animationTime, 1.0f);
    skeleton.flags = 0;
    skeleton.Advance(1.0);
    EXPECT_FLOAT_EQ(skeleton.animationTime, 1.0f) << "not playing";
}

// The model-set manager's two skeleton steps walk its listed model sets: only skeletons with an
// animated object advance (by the entity's scaled time) and are applied; an applied object that
// is active goes to the scheduler, and a hidden entity's object is told so.
TEST(ModelSetSkeletonStepsTest, ListedSkeletonsAdvanceByTheirEntitysTimeAndGoToTheScheduler)
{
    ASSERT_TRUE(CharacterPhysicsManager::Create());
    PooledComponentManager<ModelSetComponent> modelSets{kComponentTypeTable[55]};
    ASSERT_TRUE(modelSets.Initialize());
    {
        Entity plain(1, 3, nullptr);
        Entity animated(2, 3, nullptr);
        Entity hidden(3, 3, nullptr);
        animated.SetTimeScale(0, 2.0f);
        PhysicsCharacter object;
        PhysicsCharacter hiddenObject;
        object.SetActive(true);
        hiddenObject.SetActive(false);
        ModelSetSkeleton withoutObject;
        ModelSetSkeleton skeleton;
        ModelSetSkeleton hiddenSkeleton;
        withoutObject.flags = skeleton.flags = hiddenSkeleton.flags = ModelSetSkeleton::kPlaying;
        skeleton.animatedObject = &object;
        hiddenSkeleton.animatedObject = &hiddenObject;
        Entity* entities[3] = {&plain, &animated, &hidden};
        ModelSetSkeleton* skeletons[3] = {&withoutObject, &skeleton, &hiddenSkeleton};
        for (uint32_t i = 0; i < 3; ++i) {
            auto* component = static_cast<ModelSetComponent*>(modelSets.CreateComponent(entities[i]->GetId()));
            ASSERT_NE(component, nullptr);
            component->SetEntity(entities[i]);
            component->skeleton = skeletons[i];
        }
        modelSets.CreateComponent(4);  // a model set without a skeleton

        DeltaTimer timer;
        timer.delta = 300000;
        const float seconds = static_cast<float>(timer.DeltaSeconds());
        ASSERT_GT(seconds, 0.0f);
        ModelSetSkeletonSteps::AdvanceSkeletonAnimations(modelSets, timer);
        EXPECT_EQ(withoutObject.animationTime, 0.0f) << "no animated object: not advanced";
        EXPECT_FLOAT_EQ(skeleton.animationTime, 2.0f * seconds) << "the entity's time scale";
        EXPECT_FLOAT_EQ(hiddenSkeleton.animationTime, seconds);

        // Entity state bit 0 hides the entity that has no detail level.
        hidden.SetStateFlag(0, false);
        ASSERT_EQ(hidden.GetStateBits() & 1u, 1u);
        const uint32_t before = g_characterPhysicsScheduler->GetFrameScheduledCount();
        ModelSetSkeletonSteps::ApplySkeletonAnimations(modelSets, timer);
        EXPECT_EQ(g_characterPhysicsScheduler->GetFrameScheduledCount(), before + 1) << "only the active object";
        EXPECT_EQ(object.IsVisible(), 1u);
        EXPECT_EQ(hiddenObject.IsVisible(), 0u);
        for (uint32_t id = 1; id <= 4; ++id) {
            modelSets.DestroyComponent(id);
        }
    }
    modelSets.Release();
    CharacterPhysicsManager::Destroy();
}

class ModelSkeletonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CharacterPhysicsManager::Create());
        ASSERT_TRUE(manager.Initialize());
    }
    void TearDown() override
    {
        manager.Release();
        CharacterPhysicsManager::Destroy();
    }
    ModelSkeletonComponent* Make(Entity& entity)
    {
        auto* component = static_cast<ModelSkeletonComponent*>(manager.CreateComponent(entity.GetId()));
        component->SetEntity(&entity);
        return component;
    }
    static Resource* LoadedSkeleton()
    {
        auto* resource = new Resource();
        resource->SetPath("chara/model/skeleton.skl");
        const uint8_t bytes[4] = {1, 2, 3, 4};
        EXPECT_EQ(resource->LoadFromMemoryNow(bytes, sizeof(bytes)), 0);
        return resource;
    }

    ModelSkeletonComponentManager manager{kComponentTypeTable[4]};
};

TEST_F(ModelSkeletonTest, ABindingWhoseSkeletonHasNotLoadedIsNotAdded)
{
    Entity entity(1, 3, nullptr);
    ModelSkeletonComponent* component = Make(entity);
    auto* loading = new Resource();
    loading->SetPath("chara/model/loading.skl");
    EXPECT_EQ(component->AddBinding(nullptr, loading), nullptr);
    EXPECT_TRUE(component->GetBindings().empty());
    EXPECT_EQ(g_characterPhysicsManager->GetLiveCount(), 0u) << "its physics character went with it";
    Resource* loaded = LoadedSkeleton();
    ASSERT_NE(component->AddBinding(nullptr, loaded), nullptr);
    ASSERT_NE(component->AddBinding(nullptr, nullptr), nullptr);
    EXPECT_EQ(component->GetBindings().size(), 2u);
    loading->Release();
    loaded->Release();
}

TEST_F(ModelSkeletonTest, FrozenBindingsHandNothingToTheScheduler)
{
    Entity entity(1, 3, nullptr);
    ModelSkeletonComponent* component = Make(entity);
    for (int i = 0; i < 2; ++i) {
        component->AddBinding(nullptr, nullptr)->flags |= SkeletonAnimationPlayer::kFrozen;
    }
    const uint32_t before = g_characterPhysicsScheduler->GetScheduledCount();
    component->Update();
    EXPECT_EQ(g_characterPhysicsScheduler->GetScheduledCount(), before);
    component->GetBindings()[0]->flags = 0;
    component->Update();
    EXPECT_EQ(g_characterPhysicsScheduler->GetScheduledCount(), before + 1);
}

TEST_F(ModelSkeletonTest, AVariantDrivenPlayingBindingUsesTheFinestLevel)
{
    g_streamingLodSystem = CreateWorldObject<StreamingLodSystem>();
    Entity entity(1, (1u << 24) | 5, nullptr);
    DetailLevelComponent detail;
    EntityCreateInfo request;
    OriginRows rows;
    ASSERT_TRUE(detail.Initialize(ComponentBuildContext{&entity, &request, &rows}));
    detail.GetRecord()->currentLevel = 3;
    detail.GetRecord()->flags |= DetailLevelRecord::kVisible;
    ModelSkeletonComponent* component = Make(entity);
    component->SetDetailLevelComponent(&detail);
    SkeletonAnimationPlayer* driven = component->AddBinding(nullptr, nullptr);
    driven->flags |= SkeletonAnimationPlayer::kVariantDriven;
    driven->Play("idle", 0.0f);
    SkeletonAnimationPlayer* plain = component->AddBinding(nullptr, nullptr);
    plain->Play("idle", 0.0f);
    component->Update();
    EXPECT_EQ(driven->GetPhysicsCharacter()->GetLodLevel(), 0);
    EXPECT_EQ(driven->GetPhysicsCharacter()->GetLodValue2(), 1) << "forced";
    EXPECT_EQ(plain->GetPhysicsCharacter()->GetLodLevel(), 3);
    EXPECT_EQ(plain->GetPhysicsCharacter()->GetLodValue2(), 0);
    EXPECT_EQ(driven->flags & SkeletonAnimationPlayer::kVariantDriven, 0u) << "cleared once applied";
    EXPECT_EQ(driven->GetAppliedCount(), 1u);
    detail.Shutdown(&entity);
    DestroyWorldObject(g_streamingLodSystem);
}

TEST_F(ModelSkeletonTest, WithoutADetailLevelTheCharactersFollowStateBitZero)
{
    Entity entity(1, 3, nullptr);
    ModelSkeletonComponent* component = Make(entity);
    SkeletonAnimationPlayer* binding = component->AddBinding(nullptr, nullptr);
    component->Update();
    EXPECT_TRUE(binding->GetPhysicsCharacter()->IsEnabled());
    entity.SetStateFlag(0, false);
    component->Update();
    EXPECT_FALSE(binding->GetPhysicsCharacter()->IsEnabled());
}

TEST_F(ModelSkeletonTest, AStopRequestEndsTheAnimation)
{
    Entity entity(1, 3, nullptr);
    ModelSkeletonComponent* component = Make(entity);
    SkeletonAnimationPlayer* binding = component->AddBinding(nullptr, nullptr);
    binding->Play("walk", 0.0f);
    binding->flags |= SkeletonAnimationPlayer::kStopRequested | SkeletonAnimationPlayer::kStopByName |
                      SkeletonAnimationPlayer::kResetRequested;
    component->Update();
    EXPECT_EQ(binding->currentAnimation, nullptr);
    EXPECT_EQ(binding->flags & (SkeletonAnimationPlayer::kBusy | SkeletonAnimationPlayer::kStopRequested), 0u);
    EXPECT_EQ(binding->GetStoppedCount(), 1u);
    EXPECT_EQ(binding->GetPhysicsCharacter()->GetLastResetMask(), 3u);
}

// Bindings of a shut-down component wait only until the next frame's first skeleton step, not
// until the game ends.
TEST_F(ModelSkeletonTest, ShutDownBindingsAreDestroyedAtTheNextFramesFirstStep)
{
    Entity entity(1, 3, nullptr);
    ModelSkeletonComponent* component = Make(entity);
    component->AddBinding(nullptr, nullptr);
    component->AddBinding(nullptr, nullptr);
    component->Shutdown(&entity);
    EXPECT_TRUE(component->GetBindings().empty());
    EXPECT_EQ(manager.GetDeferredCount(), 2u);
    EXPECT_EQ(g_characterPhysicsManager->GetLiveCount(), 2u) << "kept while this frame's job may run";
    manager.DestroyComponent(entity.GetId());
    DeltaTimer timer;
    manager.StepBindingsPhase(timer);
    EXPECT_EQ(manager.GetDeferredCount(), 0u);
    EXPECT_EQ(g_characterPhysicsManager->GetLiveCount(), 0u);
}

// The manager's callbacks are the schedule's four type-5 steps; run in the schedule's order they
// step the bindings (destroying what the last frame queued), update and hand over, finish the
// scheduler's frame, and destroy what was queued during the frame.
TEST_F(ModelSkeletonTest, TheCallbacksRunAtTheirFrameStepsInScheduleOrder)
{
    for (FrameStep step : ModelSkeletonComponentManager::kFrameSteps) {
        const FrameDelegate* bound = FindFrameStep(step);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->Target(), &manager);
    }
    Entity entity(1, 3, nullptr);
    Entity leaving(2, 3, nullptr);
    Entity late(3, 3, nullptr);
    ModelSkeletonComponent* component = Make(entity);
    SkeletonAnimationPlayer* binding = component->AddBinding(nullptr, nullptr);
    Make(leaving)->AddBinding(nullptr, nullptr);
    manager.FindComponent(2)->Shutdown(&leaving);
    manager.DestroyComponent(2);
    ModelSkeletonComponent* lateComponent = Make(late);
    lateComponent->AddBinding(nullptr, nullptr);
    ASSERT_EQ(manager.GetDeferredCount(), 1u);
    g_characterPhysicsScheduler->ClearRecord();

    struct Seen {
        uint16_t phase;
        ScheduleNodeKind kind;
        size_t deferred;
        uint32_t steps;
        std::vector<uint8_t> record;
    };
    std::vector<Seen> seen;
    for (size_t i = 0; i < frame_schedule::EntryCount(); ++i) {
        const ScheduleEntry& entry = frame_schedule::Entries()[i];
        const FrameStep* end = std::end(ModelSkeletonComponentManager::kFrameSteps);
        if (entry.kind == ScheduleNodeKind::kJoin ||
            std::find(std::begin(ModelSkeletonComponentManager::kFrameSteps), end, entry.step) == end) {
            continue;
        }
        DeltaTimer timer;
        FindFrameStep(entry.step)->Invoke(timer);
        seen.push_back({entry.phase, entry.kind, manager.GetDeferredCount(), binding->GetStepCount(),
                        g_characterPhysicsScheduler->GetRecord()});
        if (entry.step == FrameStep::kComponentType5ManagerStep3) {
            // A component leaving after the frame's skeleton work.
            lateComponent->Shutdown(&late);
            manager.DestroyComponent(3);
        }
    }
    using Op = CharacterPhysicsScheduler::Operation;
    const std::vector<uint8_t> started = {Op::kStartOn};
    const std::vector<uint8_t> finished = {Op::kStartOn, Op::kWaitPumps, Op::kEndFrame};
    ASSERT_EQ(seen.size(), 4u);
    const Seen expected[] = {
        {221, ScheduleNodeKind::kSubmit, 0, 1, {}},
        {255, ScheduleNodeKind::kCall, 0, 1, started},
        {266, ScheduleNodeKind::kCall, 0, 1, finished},
        {345, ScheduleNodeKind::kSubmit, 0, 1, finished},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].phase, expected[i].phase) << i;
        EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(seen[i].deferred, expected[i].deferred) << i;
        EXPECT_EQ(seen[i].steps, expected[i].steps) << i;
        EXPECT_EQ(seen[i].record, expected[i].record) << i;
    }
    EXPECT_EQ(g_characterPhysicsManager->GetLiveCount(), 1u) << "only the staying component's binding is left";

    manager.DestroyComponent(1);
    manager.Release();
    for (FrameStep step : ModelSkeletonComponentManager::kFrameSteps) {
        EXPECT_EQ(FindFrameStep(step), nullptr) << "released";
    }
}

// The bindings step in the frame of the entity's locator 1131 under the entity's node once the
// entity has that locator.
TEST_F(ModelSkeletonTest, BindingsStepInTheFrameOfLocator1131)
{
    SceneNodePoolParameters parameters;
    parameters.capacity = 16;
    ASSERT_TRUE(SceneNodePool::Create(parameters));
    TestTableSet tables;
    ASSERT_TRUE(tables.Open({213}));
    TableWriter rows(1);
    for (uint32_t id = 1000; id < 1200; ++id) {
        rows.AddRow({id}, TableWriter::Record({id, 0, 0, 0}));
    }
    ASSERT_TRUE(tables.Fill(213, rows));
    LocatorComponentManager locatorManager{kComponentTypeTable[40]};
    ASSERT_TRUE(locatorManager.Initialize());
    {
        Entity entity(1, 3, SceneNodePool::Get()->CreateNode(1));
        auto* locators = static_cast<LocatorComponent*>(locatorManager.CreateComponent(1));
        locators->SetEntity(&entity);
        ModelSkeletonComponent* component = Make(entity);
        component->SetLocatorComponent(locators);
        SkeletonAnimationPlayer* binding = component->AddBinding(nullptr, nullptr);
        DeltaTimer timer;
        component->StepBindings(timer);
        EXPECT_EQ(binding->GetLocatorNode(), nullptr) << "no locator 1131: the frame stays";
        EXPECT_EQ(binding->GetStepCount(), 1u);
        ASSERT_TRUE(locators->GetSet().Add(1131, nullptr, nullptr, Vector3{0.0f, 1.25f, 0.5f}, Vector3{}));
        component->StepBindings(timer);
        EXPECT_EQ(binding->GetLocatorNode(), entity.GetSceneNode());
        EXPECT_FLOAT_EQ(binding->GetLocatorOffset().y, 1.25f);
        EXPECT_FLOAT_EQ(binding->GetLocatorOffset().z, 0.5f);
        EXPECT_EQ(binding->GetStepCount(), 2u);
        manager.DestroyComponent(1);
        locatorManager.DestroyComponent(1);
    }
    locatorManager.Release();
    tables.Close();
    SceneNodePool::Destroy();
}

}  // namespace
