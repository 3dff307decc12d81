#include "entity/core/TerrainComponentManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "data/resource/ResourceMemory.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "physics/CollisionQueryManager.h"
#include "physics/DeferredBody.h"
#include "render/GraphicsParameterManager.h"
#include "render/TerrainResource.h"
#include "world/WorldSectorGrid.h"
#include "world/WorldStreamingSystem.h"

namespace {

class TerrainComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(queries.InitializePools());
        g_collisionQueryManager = &queries;
        g_graphicsParameterManager = &graphics;
        graphics.AddViewParameters(5);
        graphics.SetCurrentViewId(5);
        ASSERT_TRUE(manager.Initialize());
        entity = std::make_unique<Entity>(EntityId(0x02000009u), 0x06000000u, nullptr);
        attached.SetEntity(entity.get());
        terrain = static_cast<TerrainComponent*>(manager.CreateComponent(entity->GetId()));
        ASSERT_NE(terrain, nullptr);
        terrain->SetEntity(entity.get());
        terrain->SetAttachedObjects(&attached);
        resource->extent = 4096;
    }
    void TearDown() override
    {
        terrain->Shutdown(entity.get());
        manager.Release();
        attached.Shutdown(entity.get());
        resource->Release();
        queries.Shutdown();
        g_collisionQueryManager = nullptr;
        g_graphicsParameterManager = nullptr;
    }
    uint32_t ViewFlags() { return graphics.FindViewParameters(5)->flags; }

    CollisionQueryManager queries;
    GraphicsParameterManager graphics;
    TerrainComponentManager manager{kComponentTypeTable[23]};
    std::unique_ptr<Entity> entity;
    AttachedObjectComponent attached;
    TerrainComponent* terrain = nullptr;
    TerrainResource* resource = new TerrainResource();
};

TEST_F(TerrainComponentTest, FlagBitsSixAndSevenMakeTheTwoHeightFields)
{
    resource->flags = TerrainResource::kGroundHeightField | TerrainResource::kSecondHeightField;
    TerrainRenderObject* render = terrain->Setup(resource, nullptr);
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(render->hadAttachedObjects);
    EXPECT_EQ(render->GetResource(), resource);
    EXPECT_EQ(terrain->Setup(resource, nullptr), nullptr) << "made once";
    ASSERT_NE(terrain->GetGroundQuery(), nullptr);
    ASSERT_NE(terrain->GetSecondQuery(), nullptr);
    const ShapeDesc& ground = terrain->GetGroundQuery()->GetShape();
    EXPECT_EQ(ground.kind, ShapeDescKind::HeightField);
    EXPECT_FLOAT_EQ(ground.params.heightField.offset[0], 4096.0f);
    EXPECT_FLOAT_EQ(ground.params.heightField.offset[1], 0.0f);
    EXPECT_FLOAT_EQ(ground.params.heightField.cellSize, 0.5f);
    EXPECT_EQ(ground.params.heightField.source, &terrain->GetGroundSource());
    EXPECT_EQ(terrain->GetSecondQuery()->GetShape().params.heightField.source, &terrain->GetSecondSource());
    EXPECT_EQ(terrain->GetGroundSource().GetResource(), resource);

    terrain->Shutdown(entity.get());
    EXPECT_EQ(terrain->GetRenderObject(), nullptr);
    EXPECT_EQ(terrain->GetGroundQuery(), nullptr);
    EXPECT_EQ(resource->ReferenceCount(), 1);
}

TEST_F(TerrainComponentTest, WithoutHeightFieldFlagsOrAttachedObjectsThereIsNoCollision)
{
    ASSERT_NE(terrain->Setup(resource, nullptr), nullptr);
    EXPECT_EQ(terrain->GetGroundQuery(), nullptr);
    EXPECT_EQ(terrain->GetSecondQuery(), nullptr);
    terrain->Shutdown(entity.get());

    resource->flags = TerrainResource::kGroundHeightField;
    terrain->SetAttachedObjects(nullptr);
    TerrainRenderObject* render = terrain->Setup(resource, nullptr);
    ASSERT_NE(render, nullptr);
    EXPECT_FALSE(render->hadAttachedObjects);
    EXPECT_EQ(terrain->GetGroundQuery(), nullptr);
}

TEST_F(TerrainComponentTest, AllThreeConditionsInAnyOrderSwitchTheViewFlagAndTheSecondField)
{
    resource->flags = TerrainResource::kSecondHeightField;
    terrain->Setup(resource, nullptr);
    DeferredBody* second = terrain->GetSecondQuery();
    ASSERT_NE(second, nullptr);
    std::array<uint32_t, 3> order = {0, 1, 2};
    do {
        second->SetLayerEnabled(0, false);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ViewFlags() & TerrainComponentManager::kViewFlag, 0u);
            EXPECT_FALSE(second->IsLayerEnabled(0));
            manager.SetCondition(true, order[i]);
        }
        EXPECT_EQ(ViewFlags() & TerrainComponentManager::kViewFlag, TerrainComponentManager::kViewFlag);
        EXPECT_TRUE(second->IsLayerEnabled(0));
        // Setting a bit already set changes nothing.
        second->SetLayerEnabled(0, false);
        manager.SetCondition(true, order[0]);
        EXPECT_FALSE(second->IsLayerEnabled(0));
        second->SetLayerEnabled(0, true);
        // Clearing any one switches both off again.
        manager.SetCondition(false, order[2]);
        EXPECT_EQ(ViewFlags() & TerrainComponentManager::kViewFlag, 0u);
        EXPECT_FALSE(second->IsLayerEnabled(0));
        manager.SetCondition(false, order[0]);
        manager.SetCondition(false, order[1]);
        EXPECT_EQ(manager.GetConditions(), 0u);
    } while (std::next_permutation(order.begin(), order.end()));
    manager.SetCondition(true, 3);
    EXPECT_EQ(manager.GetConditions(), 0u);
}

TEST_F(TerrainComponentTest, StreamingRadiusComesFromTheFirstActiveLayer)
{
    terrain->Setup(resource, nullptr);
    WorldSectorGrid grid;
    WorldStreamingSystem streaming;
    WorldPosition focus;
    focus.local = Vector3{10.0f, 2.0f, -7.0f};
    grid.SetStreamingFocus(0, focus);
    WorldPosition unplaced;
    unplaced.local = Vector3{99.0f, 99.0f, 99.0f};
    grid.SetFocusOverride(unplaced);  // without a sector node the override does not count
    g_worldSectorGrid = &grid;

    manager.UpdateStreamingPhase();
    EXPECT_FLOAT_EQ(terrain->GetRenderObject()->GetRadius(), 100.0f);
    g_worldStreamingSystem = &streaming;
    manager.UpdateStreamingPhase();
    EXPECT_FLOAT_EQ(terrain->GetRenderObject()->GetRadius(), 100.0f);
    streaming.streamingLayers.layers = {{1, {500.0f, 900.0f}}, {0, {30.0f, 50.0f}}};
    manager.UpdateStreamingPhase();
    EXPECT_FLOAT_EQ(terrain->GetRenderObject()->GetRadius(), 150.0f);
    EXPECT_FLOAT_EQ(terrain->GetRenderObject()->GetFocus().x, 10.0f);
    EXPECT_FLOAT_EQ(terrain->GetRenderObject()->GetFocus().z, -7.0f);
    g_worldStreamingSystem = nullptr;
    g_worldSectorGrid = nullptr;
}

TEST_F(TerrainComponentTest, CacheEntriesCountDownAndFreeTheirBlocks)
{
    terrain->Setup(resource, nullptr);
    ASSERT_TRUE(resource->SetCacheEntry(3, AllocateResourceMemory(nullptr, 64, 16), 10));
    ASSERT_TRUE(resource->SetCacheEntry(4, AllocateResourceMemory(nullptr, 64, 16), 2048));
    EXPECT_FALSE(resource->SetCacheEntry(TerrainResource::kCacheEntryCount, nullptr, 1));
    EXPECT_EQ(resource->GetCacheBlockCount(), 2u);
    // One frame of 1/60 s counts down by 17: the first entry goes in this frame.
    manager.ExpireCachePhase(1.0f / 60.0f);
    EXPECT_EQ(resource->GetCacheEntry(3).block, nullptr);
    EXPECT_NE(resource->GetCacheEntry(4).block, nullptr);
    EXPECT_EQ(resource->GetCacheEntry(4).countdown, 2048 - 17);
    EXPECT_EQ(resource->GetCacheBlockCount(), 1u);
    manager.ExpireCachePhase(-5.0f);
    EXPECT_EQ(resource->GetCacheEntry(4).countdown, 2048 - 17);
    manager.ExpireCachePhase(1e30f);
    EXPECT_EQ(resource->GetCacheBlockCount(), 0u);
}

TEST_F(TerrainComponentTest, ThePhasesAreTheTypesFrameStepsWhileTheManagerIsInitialised)
{
    terrain->Setup(resource, nullptr);
    const FrameDelegate* streaming = FindFrameStep(FrameStep::kComponentType24ManagerStep1);
    const FrameDelegate* cache = FindFrameStep(FrameStep::kComponentType24ManagerStep2);
    ASSERT_NE(streaming, nullptr);
    ASSERT_NE(cache, nullptr);

    // Step 1 is the streaming phase: without a streaming system the radius is the margin alone.
    WorldSectorGrid grid;
    g_worldSectorGrid = &grid;
    DeltaTimer timer;
    timer.delta = 5000;  // 1/60 s in clock units
    streaming->Invoke(timer);
    EXPECT_FLOAT_EQ(terrain->GetRenderObject()->GetRadius(), 100.0f);
    g_worldSectorGrid = nullptr;

    // Step 2 is the cache phase, counted down by the frame's seconds.
    ASSERT_TRUE(resource->SetCacheEntry(2, AllocateResourceMemory(nullptr, 64, 16), 100));
    cache->Invoke(timer);
    EXPECT_EQ(resource->GetCacheEntry(2).countdown, 100 - 17);

    {
        TerrainComponentManager other{kComponentTypeTable[23]};
        ASSERT_TRUE(other.Initialize());
        other.Release();
    }
    EXPECT_EQ(FindFrameStep(FrameStep::kComponentType24ManagerStep1), nullptr);
    EXPECT_EQ(FindFrameStep(FrameStep::kComponentType24ManagerStep2), nullptr);
}

}  // namespace
