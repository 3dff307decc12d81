#pragma once
// What the entity-core tests build on: a result log that records every report, a scene-node
// pool, data tables built with the project's table writer (origin rows of kinds 0, 1 and 2,
// character variant rows, the row lists), the map manager, the game frame clock and an entity
// manager with every component type registered. Listeners and managers below record what they
// hear.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/ComponentManager.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityListener.h"
#include "entity/core/EntityManager.h"
#include "game/loop/GameFrameClock.h"
#include "platform/core/Clock.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/ResultLog.h"
#include "platform/scene/SceneNodePool.h"
#include "tools/content/RootListWriter.h"
#include "tools/content/TableWriter.h"
#include "world/MapManager.h"

namespace entity_test {

struct Report {
    Result code;
    int32_t level;
    std::string context;
};

// Every report made while the log lives, duplicates included.
class RecordingHost final : public ResultLogHost {
public:
    explicit RecordingHost(std::vector<Report>* reports) : m_reports(reports) {}
    void BeforeReport(const ReportRecord& record) override
    {
        int32_t level = kLevelError;
        if (std::strncmp(record.levelWord, "info", 4) == 0) {
            level = kLevelInfo;
        } else if (std::strncmp(record.levelWord, "warning", 7) == 0) {
            level = kLevelWarning;
        }
        m_reports->push_back({record.code, level, record.context != nullptr ? record.context : ""});
    }

private:
    std::vector<Report>* m_reports;
};

// A clock whose every reading is 2 ms after the previous one: any budget check after a unit of
// work finds a 1 ms budget spent.
class SteppingTimeSource final : public TimeSource {
public:
    int64_t ReadCounter() override { return m_now += 2000; }
    int64_t GetFrequency() override { return 1000000; }

private:
    int64_t m_now = 0;
};

// Records what an entity listener hears, as "<event> <entity id or request id>".
class RecordingListener final : public EntityListener {
public:
    void OnEntityCreated(Entity& entity, const EntityCreateInfo&) override { Log("created", entity.GetId()); }
    void OnEntityCreationFailed(const EntityCreateInfo& request) override { Log("failed", request.creationRequestId); }
    void OnBeforeActivation(Entity& entity) override { Log("before activation", entity.GetId()); }
    void OnAfterActivation(Entity& entity) override { Log("after activation", entity.GetId()); }
    void OnBeforeDestruction(Entity& entity) override { Log("before destruction", entity.GetId()); }
    void OnAfterDestruction(Entity& entity) override { Log("after destruction", entity.GetId()); }

    std::vector<std::string> events;

private:
    void Log(const char* what, uint32_t id) { events.push_back(std::string(what) + " " + std::to_string(id)); }
};

// A listener-only manager (not a registered type) that declares component types for every
// entity it hears and records its calls.
class DeclaringManager final : public ComponentManager {
public:
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows&) override
    {
        ++declareCalls;
        for (ComponentTypeIndex index : declare) {
            mask.Set(index);
        }
        // A type declared only once another is there: needs a second pass.
        if (mask.Test(secondPassTrigger)) {
            mask.Set(secondPassType);
        }
    }
    void OnEntityCreated(EntityManager&, Entity& entity, const EntityCreateInfo&, const OriginRows&) override
    {
        events.push_back("created " + std::to_string(entity.GetId()));
    }
    void OnEntityCreationFailed(EntityManager&, const EntityCreateInfo& request) override
    {
        events.push_back("failed " + std::to_string(request.creationRequestId));
    }
    void OnBeforeActivation(EntityManager&, Entity& e) override { events.push_back("before activation " + std::to_string(e.GetId())); }
    void OnAfterActivation(EntityManager&, Entity& e) override { events.push_back("after activation " + std::to_string(e.GetId())); }
    void OnBeforeDestruction(EntityManager&, Entity& e) override { events.push_back("before destruction " + std::to_string(e.GetId())); }
    void OnAfterDestruction(EntityManager&, Entity& e) override { events.push_back("after destruction " + std::to_string(e.GetId())); }
    bool Initialize() override { return true; }
    void Release() override {}
    Component* CreateComponent(EntityId) override { return nullptr; }
    bool DestroyComponent(EntityId) override { return false; }
    Component* FindComponent(EntityId) const override { return nullptr; }

    std::vector<ComponentTypeIndex> declare;
    ComponentTypeIndex secondPassTrigger = 0;
    ComponentTypeIndex secondPassType = 0;
    int declareCalls = 0;
    std::vector<std::string> events;
};

// Table loads stay pending (no memory) while a test runs, so the fixture's filled tables are
// not replaced; the tear-down lets them finish.
inline uint64_t g_availableMemory = 0;
inline uint64_t MemoryProbe() { return g_availableMemory; }

// Row ids of the fixture's tables.
constexpr uint32_t kPropRow = 7;            // table 40 (kind 0)
constexpr uint32_t kCharacterRow = 11;      // table 26 (kind 1), character 500 variant 2
constexpr uint32_t kSharedCharacterRow = 12;  // table 26, shared-resources byte set
constexpr uint32_t kModelRow = 21;          // table 37 (kind 2), column 16 = 2.0, character 600 variant 1
constexpr uint32_t kVariantScale = 0x3FC00000u;  // 1.5f

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class EntityFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kRecords = 256;

    void SetUp() override
    {
        ASSERT_EQ(InitializeResultLogWithHost(std::make_unique<RecordingHost>(&reports)), 0);
        SceneNodePoolParameters parameters;
        parameters.capacity = 4096;
        ASSERT_TRUE(SceneNodePool::Create(parameters));
        BuildTables();
        g_mapManager = CreateWorldObject<MapManager>();
        clock.Reset();
        g_gameFrameClock = &clock;
        manager = CreateWorldObject<EntityManager>(kRecords);
        g_entityManager = manager;
        ASSERT_TRUE(manager->Initialize());
        manager->AddComponentManagerListener(&declaring);
        manager->AddEntityListener(&listener);
    }

    void TearDown() override
    {
        manager->RemoveEntityListener(&listener);
        manager->Shutdown();
        DestroyWorldObject(manager);
        g_gameFrameClock = nullptr;
        DestroyWorldObject(g_mapManager);
        g_availableMemory = UINT64_MAX;
        for (int i = 0; i < 10000 && !resources->IsIdle(); ++i) {
            resources->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        tables->Unload();
        delete tables;
        resources->Shutdown();
        ResourceManager::Destroy();
        SceneNodePool::Destroy();
        StopClock();
        DestroyResultLog();
    }

    void BuildTables()
    {
        resources = ResourceManager::Create(1);
        g_availableMemory = 0;
        resources->SetAvailableMemoryProbe(&MemoryProbe);
        ASSERT_EQ(resources->Initialize(), 0);
        tables = DataTableManager::Create();
        RootListWriter list;
        for (int32_t id : {40, 26, 37, 482, 574, 329}) {
            list.AddTable("t" + std::to_string(id), id);
        }
        for (int32_t id : extraTables) {
            list.AddTable("t" + std::to_string(id), id);
        }
        const std::vector<uint8_t> bytes = list.Build();
        ASSERT_EQ(tables->ParseRootListBytes(bytes.data(), bytes.size(), "dtbx"), 0);
        DataTableManager::OnRootListFinished(tables, nullptr, Resource::kResultLoaded);

        TableWriter props(1);
        props.AddRow({kPropRow}, TableWriter::Record({0, 1}));
        Fill(40, props);
        TableWriter characters(1);
        std::vector<uint8_t> character = TableWriter::Record({0, 0, 0, 500, 2});
        character.resize(200, 0);
        characters.AddRow({kCharacterRow}, character);
        std::vector<uint8_t> shared = character;
        shared[193] = 1;
        characters.AddRow({kSharedCharacterRow}, shared);
        Fill(26, characters);
        TableWriter models(1);
        std::vector<uint32_t> modelWords(17, 0);
        modelWords[2] = 600;
        modelWords[3] = 1;
        modelWords[16] = FloatBits(2.0f);
        std::vector<uint8_t> model(modelWords.size() * 4);
        std::memcpy(model.data(), modelWords.data(), model.size());
        models.AddRow({kModelRow}, model);
        Fill(37, models);
        TableWriter variants(2);
        variants.AddRow({500, 2}, TableWriter::Record({0, 0, 0, FloatBits(1.0f)}));
        variants.AddRow({600, 1}, TableWriter::Record({0, 0, 0, kVariantScale}));
        Fill(482, variants);
        TableWriter rowList(1);
        for (uint32_t id : {3u, 9u, 4u}) {
            rowList.AddRow({id}, TableWriter::Record({0}));
        }
        Fill(574, rowList);
    }

    void Fill(uint32_t id, const TableWriter& writer)
    {
        DataTable* table = tables->FindTable(id);
        ASSERT_NE(table, nullptr);
        files.push_back(writer.Build());
        ASSERT_EQ(table->Build(files.back().data(), files.back().size()), 0);
        table->m_state = DataTable::kStateLoaded;
    }

    // A request of kind 0 (a table 40 row, no character resources) in world 0 that activates
    // when finished.
    static EntityCreateInfo FreeRequest()
    {
        EntityCreateInfo request;
        request.originId = kPropRow;
        return request;
    }

    // A request of kind 6 (no row needed) whose (empty) character resource set is acquired.
    EntityCreateInfo KindSixRequest(uint32_t rowId = 0)
    {
        EntityCreateInfo request;
        request.originId = (6u << 24) | rowId;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        return request;
    }

    // The frame's order: the character preparation list opens (phase 108) before the update
    // (phase 162).
    void RunUpdate()
    {
        DeltaTimer timer;
        manager->OpenCharacterPreparationList(timer);
        manager->Update(timer);
    }

    uint32_t CountReports(Result code, int32_t level) const
    {
        uint32_t count = 0;
        for (const Report& report : reports) {
            count += report.code == code && report.level == level ? 1 : 0;
        }
        return count;
    }

    std::vector<Report> reports;
    // Further tables a derived fixture lists before SetUp (and fills with Fill after it).
    std::vector<int32_t> extraTables;
    ResourceManager* resources = nullptr;
    DataTableManager* tables = nullptr;
    std::vector<std::vector<uint8_t>> files;
    GameFrameClock clock;
    EntityManager* manager = nullptr;
    DeclaringManager declaring;
    RecordingListener listener;
};

}  // namespace entity_test
