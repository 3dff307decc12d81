#include "game/app/WorldSystemBuilder.h"
#include "entity/model/ModelSetResource.h"
#include "tools/content/ModelSetWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AiMoveTaskSystem.h"
#include "ai/CombatSlotManager.h"
#include "render/Renderer.h"
#include "render/movie/MovieRegistry.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "entity/scene/EventHold.h"
#include "entity/scene/ScriptRequestFlags.h"
#include "game/app/GameLoop.h"
#include "game/app/tests/ScopedTestPhysics.h"
#include "platform/core/DeltaTimer.h"
#include "game/services/GraphicsPresetSystem.h"
#include "game/app/ReservedWorldSystem.h"
#include "game/world/WorldObject.h"
#include "gameplay/CombatSupportSystem.h"
#include "save/GameData.h"
#include "gameplay/PlayerCameraSupportSystem.h"
#include "gameplay/SlowMotionSupportSystem.h"
#include "physics/TriggerVolume.h"
#include "physics/TriggerVolumeSystem.h"
#include "story/CharacterClipFactory.h"
#include "story/CharacterEffectClipFactory.h"
#include "story/EventClipFactory.h"
#include "story/TimelineTypeContext.h"
#include "ui/GameMapDisplaySystem.h"
#include "ui/UiStartUp.h"
#include "world/PlacedObjectWorldSystemD.h"

namespace {

using Event = WorldBuildObserver::Event;

struct TraceEntry {
    Event event;
    uint32_t row;
    std::string name;
};

class Trace final : public WorldBuildObserver {
public:
    void OnWorldEvent(Event event, uint32_t row, const char* name) override { entries.push_back({event, row, name}); }
    std::vector<uint32_t> Rows(Event event) const
    {
        std::vector<uint32_t> rows;
        for (const TraceEntry& entry : entries) {
            if (entry.event == event) {
                rows.push_back(entry.row);
            }
        }
        return rows;
    }
    std::vector<TraceEntry> entries;
};

// Hands out blocks until its budget is spent, then fails; checks every free against what it gave.
class BudgetAllocator final : public AllocatorRef {
public:
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override
    {
        if (budget == 0 || failNext) {
            failNext = false;
            return nullptr;
        }
        --budget;
        void* block = m_backing.Allocate(size, alignment, info);
        live[block] = size;
        return block;
    }
    void* AllocateDefault(uint64_t size, void** info) override { return Allocate(size, 8, info); }
    void Free(void* pointer, uint64_t size) override
    {
        auto it = live.find(pointer);
        ASSERT_NE(it, live.end());
        EXPECT_EQ(it->second, size);
        live.erase(it);
        m_backing.Free(pointer, size);
    }

    int budget = 1 << 20;
    bool failNext = false;
    std::map<void*, uint64_t> live;

private:
    world_object_detail::DefaultAllocatorRef m_backing;
};

class FailingReservedSystem final : public ReservedWorldSystem {
public:
    bool Initialize() override { return false; }
};

class WorldSystemBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { SetWorldObjectAllocator(&m_allocator); }
    void TearDown() override
    {
        // Whatever a test left behind goes, in reverse order, so the next one starts clean.
        m_builder.RunDestroyPass();
        m_builder.DestroyFrontObjects();
        SetWorldObjectAllocator(nullptr);
        EXPECT_TRUE(m_allocator.live.empty()) << m_allocator.live.size() << " world objects leaked";
    }
    std::vector<uint32_t> SystemRowNumbers() const
    {
        std::vector<uint32_t> rows;
        for (uint32_t i = 0; i < WorldSystemBuilder::SystemRowCount(); ++i) {
            rows.push_back(WorldSystemBuilder::SystemRows()[i].row);
        }
        return rows;
    }

    ScopedTestPhysics m_physics;
    BudgetAllocator m_allocator;
    Trace m_trace;
    WorldSystemBuilder m_builder{&m_trace};
    GameLoop m_loop;
};

TEST_F(WorldSystemBuilderTest, TableIsTheFixedCreationOrder)
{
    const WorldObjectRow* rows = WorldSystemBuilder::SystemRows();
    ASSERT_EQ(WorldSystemBuilder::SystemRowCount(), 106u);
    for (uint32_t i = 0; i < WorldSystemBuilder::SystemRowCount(); ++i) {
        EXPECT_EQ(rows[i].row, i + 4);
    }
    // Spot checks across the table, including the three contexts and their factories.
    const std::pair<uint32_t, const char*> expected[] = {
        {4, "ResourceCache"},       {7, "BlockingTaskGate"},      {17, "TriggerVolumeSystem"}, {19, "EntityManager"},
        {31, "GameData"},           {55, "ReservedWorldSystem"},  {59, "TimelineTypeContext"},
        {61, "TimelineTypeContext"}, {74, "CharacterClipFactory"}, {76, "EventClipFactory"},
        {79, "BattleParameterSystemB"}, {80, "BattleParameterSystemA"}, {104, "AddOnContentManager"},
        {107, "GraphicsPresetSystem"}, {108, "AchievementDefinitionSource"},
        {109, "EntityEventObjectManager"},
    };
    for (const auto& [row, name] : expected) {
        EXPECT_STREQ(rows[row - 4].name, name) << row;
    }
    const char* const* kinds = WorldSystemBuilder::ResourceKindExtensions();
    const std::vector<std::string> order(kinds, kinds + WorldSystemBuilder::kResourceKindCount);
    EXPECT_EQ(order, (std::vector<std::string>{"mpb", "vatb", "ssb", "tnb", "vglb", "veb", "epb", "srb", "psb",
                                               "mgb", "emcb"}));
}

TEST_F(WorldSystemBuilderTest, BuildsInitialisesAndTearsDownInOrder)
{
    ASSERT_TRUE(m_builder.CreateFrontObjects());
    ASSERT_TRUE(m_builder.CreateWorldSystems(m_loop));
    ASSERT_TRUE(m_builder.RunInitializePass());
    ASSERT_TRUE(m_builder.FinishStartUp());

    std::vector<uint32_t> created = {1, 2};
    for (uint32_t row : SystemRowNumbers()) {
        created.push_back(row);
    }
    EXPECT_EQ(m_trace.Rows(Event::kCreate), created);
    EXPECT_EQ(m_trace.Rows(Event::kInitialize), SystemRowNumbers());
    for (uint32_t i = 0; i < WorldSystemBuilder::SystemRowCount(); ++i) {
        const WorldObjectRow& row = WorldSystemBuilder::SystemRows()[i];
        WorldSystem* system = row.get();
        ASSERT_NE(system, nullptr) << row.name;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(dynamic_cast<void*>(system)) % 64, 0u) << row.name;
    }
    ASSERT_NE(g_movieRegistry, nullptr);
    ASSERT_NE(g_uiStartUp, nullptr);
    EXPECT_EQ(m_allocator.live.size(), 108u) << "rows 1, 2 and 4 to 109";

    // The trigger volume system set its pools up: sensors and volume groups can be made.
    ASSERT_NE(g_triggerVolumeSystem, nullptr);
    TriggerVolume* volume = g_triggerVolumeSystem->CreateVolume(g_triggerVolumeSystem->NextVolumeId(), 5);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(g_triggerVolumeSystem->GetVolumeCount(), 1u);
    volume->Release();

    // The clip factories attached themselves to their contexts during Initialize.
    EXPECT_EQ(g_characterTimelineContext->ClipFactory(), g_characterClipFactory);
    EXPECT_EQ(g_characterEffectTimelineContext->ClipFactory(), g_characterEffectClipFactory);
    EXPECT_EQ(g_eventTimelineContext->ItemFactory(), g_eventClipFactory);
    EXPECT_NE(g_characterTimelineContext, g_eventTimelineContext);

    // The UI start-up object listens to the game data from its start until the shutdown pass.
    EXPECT_TRUE(g_uiStartUp->IsListening());
    ASSERT_EQ(g_gameData->Listeners().size(), 4u)
        << "the add-on content manager, the skin system, the equipment manager and the UI start-up";

    std::vector<uint32_t> reversed = SystemRowNumbers();
    std::reverse(reversed.begin(), reversed.end());
    m_builder.RunShutdownPass();
    EXPECT_EQ(m_trace.Rows(Event::kShutdown), reversed);
    EXPECT_FALSE(g_uiStartUp->IsListening());
    EXPECT_TRUE(g_gameData->Listeners().empty());
    EXPECT_EQ(g_characterTimelineContext->ClipFactory(), nullptr) << "Shutdown detaches the factories";
    EXPECT_EQ(g_eventTimelineContext->ItemFactory(), nullptr);
    m_builder.RunPostShutdownPass();
    EXPECT_EQ(m_trace.Rows(Event::kPostShutdown), reversed);
    m_builder.RunDestroyPass();
    EXPECT_EQ(m_trace.Rows(Event::kDestroy), reversed);
    for (uint32_t i = 0; i < WorldSystemBuilder::SystemRowCount(); ++i) {
        EXPECT_EQ(WorldSystemBuilder::SystemRows()[i].get(), nullptr) << WorldSystemBuilder::SystemRows()[i].name;
    }
    EXPECT_EQ(m_allocator.live.size(), 2u) << "rows 1 and 2 go after the job system";
    m_builder.DestroyFrontObjects();
    EXPECT_EQ(g_uiStartUp, nullptr);
    EXPECT_EQ(g_movieRegistry, nullptr);
}

TEST_F(WorldSystemBuilderTest, ObjectsStartWithTheirFixedValues)
{
    ASSERT_TRUE(m_builder.CreateWorldSystems(m_loop));
    EXPECT_TRUE(g_placedObjectWorldSystemD->IsEnabled());
    const float distances[] = {400.0f, 450.0f, 500.0f, 550.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_placedObjectWorldSystemD->ViewDistance(i), distances[i]);
    }
    EXPECT_TRUE(std::isinf(g_slowMotionSupportSystem->RateLimit(0)) && g_slowMotionSupportSystem->RateLimit(0) > 0);
    EXPECT_TRUE(std::isinf(g_slowMotionSupportSystem->RateLimit(1)) && g_slowMotionSupportSystem->RateLimit(1) > 0);
    EXPECT_EQ(g_playerCameraSupportSystem->Flags(), 0x200u);
    EXPECT_EQ(g_playerCameraSupportSystem->TargetIndex(), -1);
    EXPECT_EQ(g_playerCameraSupportSystem->Colour(), 0xff000000u);
    EXPECT_EQ(g_playerCameraSupportSystem->Scale(), 1.0f);
    EXPECT_EQ(g_gameMapDisplaySystem->DisplayMode(), 6);
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(g_combatSupportSystem->SlotAt(i).entityId, 0u);
        EXPECT_EQ(g_combatSlotManager->SlotAt(i).targetId, 0u);
    }
    EXPECT_EQ(g_aiMoveTaskSystem->TaskCount(), 0u);
    EXPECT_EQ(g_graphicsPresetSystem->Flags(), 0u);
    EXPECT_EQ(g_graphicsPresetSystem->LastScore(), -1.0f);
    EXPECT_EQ(g_graphicsPresetSystem->ScorePreset(), 4u);
    EXPECT_EQ(g_graphicsPresetSystem->CurrentPreset(), 4u);
    EXPECT_EQ(g_graphicsPresetSystem->CardClass(), 7u);
    EXPECT_EQ(g_graphicsPresetSystem->SituationLevel(), 0xFF);
    EXPECT_EQ(g_graphicsPresetSystem->AppliedSituationLevel(), 0xFF);
    // The script system owns its request flags and event hold from the build on.
    ASSERT_NE(ScriptRequestFlags::Get(), nullptr);
    EXPECT_EQ(ScriptRequestFlags::Get()->GetHolderCount(), 0u);
    EXPECT_EQ(EventHold::Get()->GetState(), EventHold::kOff);
}

TEST_F(WorldSystemBuilderTest, TheMovieListJoinsTheRenderersFrameHooksWhileItLives)
{
    Renderer* renderer = Renderer::Create();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(m_builder.CreateFrontObjects());
    ASSERT_NE(g_movieRegistry, nullptr);
    EXPECT_EQ(renderer->FrameHookCount(), 1u);
    m_builder.DestroyFrontObjects();
    EXPECT_EQ(renderer->FrameHookCount(), 0u);
    Renderer::Destroy();
}

TEST_F(WorldSystemBuilderTest, SecondBuildFailsAtTheUiStartUpRow)
{
    ASSERT_TRUE(m_builder.CreateFrontObjects());
    MovieRegistry* movies = g_movieRegistry;
    UiStartUp* ui = g_uiStartUp;
    m_trace.entries.clear();
    EXPECT_FALSE(m_builder.CreateFrontObjects());
    EXPECT_EQ(g_movieRegistry, movies) << "an existing movie list is kept";
    EXPECT_EQ(g_uiStartUp, ui);
    EXPECT_TRUE(m_trace.entries.empty());
    ASSERT_TRUE(m_builder.CreateWorldSystems(m_loop));
    EXPECT_FALSE(m_builder.CreateWorldSystems(m_loop)) << "a row whose global is set refuses as well";
}

TEST_F(WorldSystemBuilderTest, AllocationFailureStopsTheBuildAndKeepsWhatExists)
{
    // Rows 4 to 9 get memory, row 10 does not.
    m_allocator.budget = 6;
    EXPECT_FALSE(m_builder.CreateWorldSystems(m_loop));
    const WorldObjectRow* rows = WorldSystemBuilder::SystemRows();
    for (uint32_t i = 0; i < WorldSystemBuilder::SystemRowCount(); ++i) {
        EXPECT_EQ(rows[i].get() != nullptr, rows[i].row < 10) << rows[i].name;
    }
    EXPECT_EQ(m_trace.Rows(Event::kCreate), (std::vector<uint32_t>{4, 5, 6, 7, 8, 9}));

    // A missing movie list is not fatal; a missing UI start-up object is.
    WorldSystemBuilder front;
    m_allocator.budget = 1 << 20;
    m_allocator.failNext = true;
    EXPECT_TRUE(front.CreateFrontObjects());
    EXPECT_EQ(g_movieRegistry, nullptr);
    EXPECT_NE(g_uiStartUp, nullptr);
    DestroyWorldObject(g_uiStartUp);
    m_allocator.budget = 1;
    EXPECT_FALSE(front.CreateFrontObjects()) << "the movie list takes the last block";
    EXPECT_NE(g_movieRegistry, nullptr);
    EXPECT_EQ(g_uiStartUp, nullptr);
}

TEST_F(WorldSystemBuilderTest, FailingInitializeStopsThePass)
{
    ASSERT_TRUE(m_builder.CreateWorldSystems(m_loop));
    DestroyWorldObject(g_reservedWorldSystem);
    g_reservedWorldSystem = CreateWorldObject<FailingReservedSystem>();
    EXPECT_FALSE(m_builder.RunInitializePass());
    std::vector<uint32_t> called;
    for (uint32_t row = 4; row <= 55; ++row) {
        called.push_back(row);
    }
    EXPECT_EQ(m_trace.Rows(Event::kInitialize), called) << "no system after the failing one is initialised";
    // The later systems exist all the same.
    EXPECT_NE(g_graphicsPresetSystem, nullptr);
}

TEST_F(WorldSystemBuilderTest, ReadinessHoldsTheLoopUntilEverySystemAnswers)
{
    class SlowSystem final : public WorldSystem {
    public:
        bool IsReady() override { return ready; }
        bool ready = false;
    } slow;
    ASSERT_TRUE(m_builder.CreateWorldSystems(m_loop));
    m_loop.AddWorldSystem(&slow);
    EXPECT_FALSE(m_loop.PollReadyPass());
    slow.ready = true;
    EXPECT_TRUE(m_loop.PollReadyPass());
}

TEST_F(WorldSystemBuilderTest, ResourceKindsRegisterOnceInOrder)
{
    ResourceManager* manager = ResourceManager::Create(1);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->RegisterKind(ResourceFactory{}, "dds"), kResultOk);  // someone else's kind first
    const std::vector<std::string> expected = {"dds", "mpb", "vatb", "ssb", "tnb", "vglb", "veb",
                                               "epb", "srb", "psb", "mgb", "emcb"};
    WorldSystemBuilder::RegisterResourceKinds();
    EXPECT_EQ(manager->GetKindExtensions(), expected);
    // A second build's registrations are each refused by the manager and leave the kinds as they are.
    WorldSystemBuilder::RegisterResourceKinds();
    EXPECT_EQ(manager->GetKindExtensions(), expected);
    for (uint32_t i = 0; i < WorldSystemBuilder::kResourceKindCount; ++i) {
        const char* extension = WorldSystemBuilder::ResourceKindExtensions()[i];
        EXPECT_EQ(manager->RegisterKind(ResourceFactory{}, extension), kResultResourceKindExists) << extension;
    }
    // Model-set files become model-set resources.
    const std::vector<uint8_t> modelSet = ModelSetWriter().Build();
    Resource* loaded = manager->LoadFromMemory("chara/c0001/empty.ssb", modelSet.data(), modelSet.size());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(IsKindOf(&ModelSetResource::s_runtimeType, loaded));
    loaded->Release();
    manager->Shutdown();
    ResourceManager::Destroy();
}

// Through the game loop itself: the builder installed, the start-up states run frame by frame.
TEST(WorldStartUpTest, RunningOnlyOnceEveryReadinessHookAnswers)
{
    class SlowSystem final : public WorldSystem {
    public:
        bool IsReady() override
        {
            ++polls;
            return ready;
        }
        bool Start() override
        {
            ++starts;
            return true;
        }
        bool ready = false;
        int polls = 0;
        int starts = 0;
    } slow;

    ScopedTestPhysics physics;
    GameLoop loop;
    WorldSystemBuilder builder;
    loop.SetWorldObjectBuilder(&builder);
    ASSERT_TRUE(loop.BuildWorldSystems(nullptr, 2));
    EXPECT_EQ(loop.GetStartupState(), GameLoop::kWaitingForData);
    EXPECT_NE(loop.Clock().requested.holdFlags & 1u, 0u);
    EXPECT_NE(loop.Clock().applied.holdFlags & 1u, 0u);
    EXPECT_NE(g_addOnContentManager, nullptr);
    EXPECT_FALSE(loop.BuildWorldSystems(nullptr, 2)) << "a second build fails at the UI start-up row";
    loop.AddWorldSystem(&slow);

    DeltaTimer timer;
    for (int frame = 0; frame < 20; ++frame) {
        loop.Update(timer);
    }
    EXPECT_EQ(loop.GetStartupState(), GameLoop::kWaitingForSystems);
    EXPECT_GT(slow.polls, 1) << "polled every frame";
    EXPECT_EQ(slow.starts, 0);
    EXPECT_EQ(g_addOnContentManager->GetFlags(), AddOnContentManager::kFirstAddOnPresent)
        << "the data-ready state set the content flags";
    slow.ready = true;
    loop.Update(timer);
    EXPECT_EQ(loop.GetStartupState(), GameLoop::kRunning);
    EXPECT_EQ(slow.starts, 1);
    EXPECT_EQ(loop.Clock().requested.holdFlags & 1u, 0u) << "the start pass lets the held nodes run";

    loop.Shutdown();
    loop.Phases().DestroyNodes();
    EXPECT_EQ(g_addOnContentManager, nullptr);
    EXPECT_EQ(g_uiStartUp, nullptr);
    EXPECT_EQ(g_movieRegistry, nullptr);
}

}  // namespace
