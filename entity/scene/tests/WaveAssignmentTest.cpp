#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "entity/core/Entity.h"
#include "entity/core/EntityHandleRegistry.h"
#include "entity/scene/NodeElements.h"
#include "entity/scene/tests/ScriptNodeFixture.h"
#include "gameplay/PlayerController.h"

#include <cmath>
#include <cstring>

namespace {

using namespace script_node_test;

std::map<uint32_t, int32_t> g_states;

int32_t StateOf(Entity& character)
{
    auto it = g_states.find(character.GetId());
    return it != g_states.end() ? it->second : 0;
}

class CandidateDriver final : public WaveDriver {
public:
    int32_t Init() override { return 0; }
    void Start(int32_t) override {}
    bool Check() override { return true; }
    int32_t GetState() const override { return 0; }
    bool IsReady() const override { return true; }
    const std::vector<WaveCandidate>* GetCandidates() const override { return offer ? &candidates : nullptr; }
    std::vector<WaveCandidate> candidates;
    bool offer = true;
};

class WaveAssignmentTest : public ScriptNodeFixture {
protected:
    void SetUp() override
    {
        ScriptNodeFixture::SetUp();
        g_entityHandleRegistry = CreateWorldObject<EntityHandleRegistry>();
        ASSERT_TRUE(g_entityHandleRegistry->Initialize());
        g_states.clear();
        WaveElement::SetCharacterStateQuery(&StateOf);
        wave.driver = &driver;
        // Two targets placed at x = 0 and x = 10.
        for (uint32_t i = 0; i < 2; ++i) {
            Place(2003, 100 + i, 0, float(i) * 10.0f, 0.0f);
            NodeEntry entry;
            entry.reference = EntityReference{int32_t(100 + i), EntityReference::kKindLayoutId, 0};
            wave.entries.push_back(entry);
            WaveElement::Target target;
            target.entry = i;
            wave.scheduled.push_back(target);
        }
    }
    void TearDown() override
    {
        WaveElement::SetCharacterStateQuery(nullptr);
        g_entityHandleRegistry->Shutdown();
        g_entityHandleRegistry->Release();
        DestroyWorldObject(g_entityHandleRegistry);
        ScriptNodeFixture::TearDown();
    }
    // A candidate character standing at x, in the state, offered under layout id `layoutId`.
    uint32_t Candidate(uint32_t layoutId, float x, int32_t state, int32_t kind = WaveCandidate::kKindLayoutReference)
    {
        Entity* entity = manager->CreateEntityNow(FreeRequest());
        EXPECT_NE(entity, nullptr);
        WorldPosition position;
        position.local = Vector3{x, 0.0f, 0.0f};
        entity->SetWorldPosition(position);
        g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, layoutId, entity->GetId());
        g_states[entity->GetId()] = state;
        driver.candidates.push_back({kind, EntityReference{int32_t(layoutId), EntityReference::kKindLayoutId, 0}});
        return entity->GetId();
    }
    // The assignment messages sent: {target layout id, candidate id, given}.
    std::vector<std::vector<int32_t>> Assignments() const
    {
        std::vector<std::vector<int32_t>> sent;
        for (const NodeScriptMessage& message : recorder.messages) {
            sent.push_back({message.GetReference().id, message.GetValue(0), message.GetValue(1)});
        }
        return sent;
    }

    WaveElement wave;
    CandidateDriver driver;
};

TEST_F(WaveAssignmentTest, EachTargetTakesTheNearestCandidateInState15Or16)
{
    const int32_t far = int32_t(Candidate(200, 9.0f, 16));
    const int32_t near = int32_t(Candidate(201, 1.0f, 15));
    Candidate(202, 0.0f, 14);                                     // wrong state
    Candidate(203, 10.0f, 15, 2);                                 // not a layout reference candidate
    driver.candidates.push_back({3, EntityReference{204, 1, 0}});  // nothing spawned
    wave.AssignTargets(true);
    EXPECT_EQ(Assignments(), (std::vector<std::vector<int32_t>>{{100, near, 1}, {101, far, 1}}));
    EXPECT_EQ(wave.scheduled[0].assignedId, uint32_t(near));
    EXPECT_EQ(wave.scheduled[1].assignedId, uint32_t(far));

    recorder.messages.clear();
    wave.AssignTargets(false);
    EXPECT_EQ(Assignments(), (std::vector<std::vector<int32_t>>{{100, near, 0}, {101, far, 0}}));
    EXPECT_EQ(wave.scheduled[0].assignedId, 0u);
}

TEST_F(WaveAssignmentTest, TargetsChooseIndependentlyAndTheFirstWithoutACandidateEndsThePass)
{
    const int32_t only = int32_t(Candidate(200, 9.0f, 15));
    wave.AssignTargets(true);
    EXPECT_EQ(Assignments(), (std::vector<std::vector<int32_t>>{{100, only, 1}, {101, only, 1}}))
        << "one candidate may serve every target";

    g_states.clear();
    recorder.messages.clear();
    wave.AssignTargets(false);
    recorder.messages.clear();
    wave.AssignTargets(true);
    EXPECT_TRUE(Assignments().empty());
    EXPECT_EQ(wave.scheduled[1].assignedId, 0u) << "the targets after the first that found none get nothing";

    driver.offer = false;
    wave.scheduled[0].assignedId = 5;
    wave.AssignTargets(false);
    EXPECT_EQ(wave.scheduled[0].assignedId, 5u) << "without a candidate list nothing is touched";
}

class FixedProvider final : public SpawnPointProvider {
public:
    WorldPosition GetPosition() const override { return WorldPosition{}; }
    float GetFacing() const override { return 1.0f; }
};

// The facing (fifth value) of the placement message of the last respawn.
float PlacedFacing(const NodeMessageRecorder& recorder)
{
    float facing = -100.0f;
    for (const NodeScriptMessage& message : recorder.messages) {
        if (message.GetType() == 4002) {
            const int32_t bits = message.GetValue(4);
            std::memcpy(&facing, &bits, sizeof(facing));
        }
    }
    return facing;
}

TEST_F(WaveAssignmentTest, RespawnedTargetsFaceThePlayer)
{
    g_playerController = CreateWorldObject<PlayerController>();
    FixedProvider provider;
    SpawnPointProvider* providers[] = {&provider};
    RespawnElement respawn;
    respawn.providers = providers;
    respawn.providerCount = 1;
    ASSERT_EQ(respawn.spawnPoints.Resize(1), kResultOk);
    respawn.entries = wave.entries;
    respawn.SetFlag(4, true);  // every spawn goes through a spawn point
    const auto spawnOnce = [&] {
        recorder.messages.clear();
        respawn.targets.assign(1, RespawnElement::Target{});
        respawn.targets[0].flags = 2;
        respawn.SpawnPass();
        return PlacedFacing(recorder);
    };
    EXPECT_FLOAT_EQ(spawnOnce(), 1.0f) << "without a player the provider's facing";
    Entity* player = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(player, nullptr);
    WorldPosition at;
    at.local = Vector3{10.0f, 0.0f, 0.0f};
    player->SetWorldPosition(at);
    g_playerController->controlledEntityId = player->GetId();
    EXPECT_NEAR(spawnOnce(), std::atan2(10.0f, 0.0f), 1e-5f);
    DestroyWorldObject(g_playerController);
}

}  // namespace
