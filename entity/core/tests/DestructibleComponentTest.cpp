#include "entity/core/DestructibleComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entity/core/ComponentManagerSet.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/ObjectBreakerComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "gameplay/AttackVolume.h"
#include "online/OnlineServices.h"
#include "physics/AttachedCollisionObject.h"
#include "story/PlayerStats.h"
#include "story/ProgressQueue.h"

namespace destructible_test {

using namespace entity_test;

constexpr ComponentTypeIndex kDestructibleType = 43;
constexpr ComponentTypeIndex kBreakerType = 44;
constexpr ComponentTypeIndex kModelSetType = 56;
constexpr uint32_t kKindA = 5;
constexpr uint32_t kKindB = 6;
constexpr uint32_t kKindNone = 7;
// Durability rows (data table 367).
constexpr uint32_t kThreeStages = 1;  // 100: {70, kinds A}, {40, kinds A and B}, {10, kinds B}
constexpr uint32_t kDamagedRow = 2;   // its stage list points past the table
constexpr uint32_t kDamagedKinds = 3; // one stage whose kinds row lies about its list
// Attack rows (data table 32).
constexpr uint32_t kModelSetId = 9;
constexpr uint32_t kBreakAttack = 1;
constexpr uint32_t kHalfAttack = 2;    // factor 50
constexpr uint32_t kStrongAttack = 3;  // factor 150

std::vector<uint8_t> AttackRecord(uint32_t kind, int32_t factor, uint8_t breakAtOnce)
{
    std::vector<uint8_t> record(264, 0);
    std::memcpy(&record[52], &kind, 4);
    std::memcpy(&record[216], &factor, 4);
    record[261] = breakAtOnce;
    return record;
}

// Records what a destructible tells its listeners.
class RecordingDestructibleListener final : public DestructibleListener {
public:
    void OnHit(uint32_t, uint32_t kind) override { events.push_back("hit " + std::to_string(kind)); }
    void OnStage(uint32_t, uint32_t kind, uint32_t stage) override
    {
        events.push_back("stage " + std::to_string(stage) + " kind " + std::to_string(kind));
    }
    std::vector<std::string> events;
};

// Counts the model set's variant switches.
class CountingModelSetListener final : public ModelSetVariantListener {
public:
    void OnVariantChangeStarted(int32_t, int32_t, int32_t, int32_t newVariant) override
    {
        ++changes;
        last = newVariant;
    }
    void OnVariantReached(int32_t, int32_t, int32_t) override {}
    int changes = 0;
    int32_t last = 0;
};

class DestructibleFixture : public EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {367, 548, 715, 32, 379};
        EntityFixture::SetUp();
        TableWriter durability(1);
        durability.AddRow({kThreeStages}, TableWriter::Record({0, 100, 16, 3, 70, 1, 40, 2, 10, 3}));
        durability.AddRow({kDamagedRow}, TableWriter::Record({0, 100, 4000, 2}));
        durability.AddRow({kDamagedKinds}, TableWriter::Record({0, 100, 16, 1, 90, 4}));
        Fill(367, durability);
        TableWriter kinds(1);
        kinds.AddRow({1}, TableWriter::Record({0, 12, 1, kKindA}));
        kinds.AddRow({2}, TableWriter::Record({0, 12, 2, kKindA, kKindB}));
        kinds.AddRow({3}, TableWriter::Record({0, 12, 1, kKindB}));
        kinds.AddRow({4}, TableWriter::Record({0, 12, 50000, kKindA}));
        Fill(548, kinds);
        TableWriter fades(1);
        fades.AddRow({kKindB}, TableWriter::Record({0, 1}));
        Fill(715, fades);
        TableWriter attacks(1);
        attacks.AddRow({kBreakAttack}, AttackRecord(kKindA, 50, 1));
        attacks.AddRow({kHalfAttack}, AttackRecord(kKindA, 50, 0));
        attacks.AddRow({kStrongAttack}, AttackRecord(kKindA, 150, 0));
        Fill(32, attacks);
        TableWriter variants(2);
        for (uint32_t variant = 1; variant <= 4; ++variant) {
            variants.AddRow({kModelSetId, variant}, TableWriter::Record({0, 0, 0, 0}));
        }
        Fill(379, variants);
    }
    void TearDown() override
    {
        SetPlayerStats(0, 0);
        EntityFixture::TearDown();
    }

    // A destructible entity whose model set has variants 1 to 4 (1 shown) and the durability row.
    DestructibleComponent* Make(uint32_t durabilityRow)
    {
        declaring.declare = {kDestructibleType, kModelSetType};
        entity = manager->CreateEntityNow(KindSixRequest());
        if (entity == nullptr) {
            return nullptr;
        }
        modelSet = entity->Get<ModelSetComponent>();
        modelSet->modelSetId = kModelSetId;
        modelSet->AddVariantGroup(0, 1);
        modelSet->AddVariantListener(&variantChanges);
        auto* destructible = entity->Get<DestructibleComponent>();
        destructible->SetDurabilityRow(FindTableRow(367, durabilityRow));
        destructible->AddListener(&heard);
        return destructible;
    }
    static const DataRow* AttackRow(uint32_t id) { return FindTableRow(32, id); }

    Entity* entity = nullptr;
    ModelSetComponent* modelSet = nullptr;
    RecordingDestructibleListener heard;
    CountingModelSetListener variantChanges;
};

TEST_F(DestructibleFixture, StagesAreReachedOnceByKindAndTwoThresholdsAtOnceReachTheLater)
{
    DestructibleComponent* d = Make(kThreeStages);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->durability, 100);

    d->ApplyDamage(30, kKindNone, false);
    EXPECT_EQ(d->durability, 100) << "a kind in no stage list lowers nothing";
    EXPECT_EQ(heard.events, (std::vector<std::string>{"hit 7"}));

    d->ApplyDamage(70, kKindA, false);
    EXPECT_EQ(d->durability, 30) << "lowered once";
    EXPECT_EQ(d->stageReached, 3) << "70 and 40 crossed at once: the later stage";
    EXPECT_EQ(modelSet->GetGroup(0)->current, 3) << "switched at once (kind A has no fade)";
    EXPECT_EQ(variantChanges.changes, 1) << "one switch";
    EXPECT_EQ(heard.events.back(), "stage 3 kind 5");
    EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "stage 3 kind 5"), 1);

    heard.events.clear();
    d->ApplyDamage(5, kKindA, false);
    EXPECT_EQ(d->durability, 30) << "the same kind does not walk the stages it reached again";
    EXPECT_EQ(heard.events, (std::vector<std::string>{"hit 5"}));

    d->ApplyDamage(25, kKindB, false);
    EXPECT_EQ(d->durability, 5);
    EXPECT_EQ(d->stageReached, 4);
    EXPECT_EQ(modelSet->GetGroup(0)->current, 3) << "kind B fades, and no transition leads to 4";

    d->ApplyDamage(100, kKindB, false);
    d->ApplyDamage(100, kKindA, false);
    EXPECT_EQ(d->durability, 0);
    heard.events.clear();
    d->ApplyDamage(100, kKindA, false);
    EXPECT_TRUE(heard.events.empty()) << "nothing happens at durability 0";
}

TEST_F(DestructibleFixture, DamageOfAnAttackFollowsItsRowAndThePlayersStats)
{
    const struct {
        uint32_t row;
        uint32_t flags;
        int32_t expected;
        const char* why;
    } cases[] = {
        {kBreakAttack, 0, 99999, "byte 261 breaks at once"},
        {kHalfAttack, 0, 100, "base 100 x 50 is below 10000"},
        {kStrongAttack, 0, 150, "base 100 x 150 / 100"},
        {kStrongAttack, 1, 300, "the player's base 200 x 150 / 100"},
    };
    SetPlayerStats(150, 50);
    for (const auto& c : cases) {
        AttackVolume attack(nullptr);
        attack.data.base = AttackRow(c.row);
        attack.flags = c.flags;
        EXPECT_EQ(DestructibleComponent::ComputeDamage(attack), c.expected) << c.why;
    }
}

TEST_F(DestructibleFixture, AnAttackHitsOnceAndMissingRowsChangeNothing)
{
    DestructibleComponent* d = Make(kThreeStages);
    ASSERT_NE(d, nullptr);
    AttackVolume attack(nullptr);
    attack.data.base = AttackRow(kStrongAttack);
    EXPECT_TRUE(d->ApplyHit(attack));
    EXPECT_EQ(d->durability, 0) << "150 damage of kind A takes all 100";
    EXPECT_EQ(d->stageReached, 3);
    EXPECT_FALSE(d->ApplyHit(attack)) << "the hit history refuses the same attack";

    AttackVolume rowless(nullptr);
    DestructibleComponent* whole = Make(0);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->ApplyHit(rowless)) << "without rows the hit is taken and nothing happens";
    EXPECT_EQ(whole->durability, 0);
}

TEST_F(DestructibleFixture, DamagedListsReadAsEmpty)
{
    for (uint32_t row : {kDamagedRow, kDamagedKinds}) {
        DestructibleComponent* d = Make(row);
        ASSERT_NE(d, nullptr);
        d->ApplyDamage(50, kKindA, false);
        EXPECT_EQ(d->durability, 100) << "row " << row << ": no stage can be read";
        EXPECT_EQ(d->stageReached, 0);
    }
}

TEST_F(DestructibleFixture, ABreakRequestDealsBreakerDamageAtTheNextFrame)
{
    DestructibleComponent* d = Make(kThreeStages);
    ASSERT_NE(d, nullptr);
    d->RequestBreak();
    EXPECT_TRUE(heard.events.empty());
    DeltaTimer timer;
    manager->GetComponentManagers().DestructibleComponentManager().UpdatePhase(timer);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"hit 1"}));
    EXPECT_EQ(d->breakRequested, 0);
}

TEST_F(DestructibleFixture, AStageReachedWhileOnlineIsReportedToTheProgressQueue)
{
    DestructibleComponent* d = Make(kThreeStages);
    ASSERT_NE(d, nullptr);
    ProgressQueue queue;
    g_progressQueue = &queue;
    d->ApplyDamage(40, kKindA, true);
    EXPECT_EQ(queue.GetEntryCount(), 0u) << "no online layer";
    ASSERT_NE(OnlineServices::Create(), nullptr);
    d->ApplyDamage(40, kKindB, true);
    ASSERT_EQ(queue.GetEntryCount(), 1u);
    const ProgressSnapshotLog::Entry entry = queue.GetEntry(0);
    ASSERT_NE(entry.report, nullptr);
    EXPECT_EQ(entry.report->GetKind(), DestructionReport::kKind);
    EXPECT_EQ(static_cast<const DestructionReport*>(entry.report)->byPlayer, 1);
    OnlineServices::Destroy();
    g_progressQueue = nullptr;
}

TEST(ProgressSnapshotLogTest, TheLogKeepsTheLast100)
{
    struct Counted final : ProgressReport {
        explicit Counted(int* alive) : alive(alive) { ++*alive; }
        ~Counted() override { --*alive; }
        uint32_t GetKind() const override { return 1; }
        int* alive;
    };
    auto log = std::make_unique<ProgressSnapshotLog>();
    ProgressSnapshotLog::DropOldest(*log);
    EXPECT_EQ(log->count, 0u) << "an empty log stays empty";
    int alive = 0;
    ProgressSnapshot snapshot;
    ProgressSnapshot::Clear(snapshot);
    for (uint32_t i = 0; i < 101; ++i) {
        snapshot.values[0] = i;
        log->Append(new Counted(&alive), snapshot);
    }
    EXPECT_EQ(log->count, 100u);
    EXPECT_EQ(alive, 100) << "the oldest report was destroyed";
    EXPECT_EQ(log->entries[0].snapshot.values[0], 1u);
    EXPECT_EQ(log->entries[99].snapshot.values[0], 100u);
    log->Clear();
    EXPECT_EQ(alive, 0);
    log->Append(new Counted(&alive), snapshot);
    ProgressSnapshotLog::DropOldest(*log);
    EXPECT_EQ(log->count, 0u) << "one entry dropped leaves it empty";
    delete log->entries[0].report;

    snapshot.SetMapHandle(0x1122334455667788ull);
    EXPECT_EQ(snapshot.values[10], 0x55667788u);
    EXPECT_EQ(snapshot.GetMapHandle(), 0x1122334455667788ull);
    std::memset(snapshot.text, 'x', sizeof(snapshot.text));
    ProgressSnapshot::Clear(snapshot);
    EXPECT_EQ(snapshot.text[255], 0);
    EXPECT_EQ(snapshot.GetMapHandle(), 0u);
}

TEST(ObjectBreakerTest, AThirtyThirdBreakerIsNotTaken)
{
    ObjectBreakerComponent breaker;
    AttachedCollisionObject objects[ObjectBreakerComponent::kMaxEntries + 1];
    for (uint32_t i = 0; i < ObjectBreakerComponent::kMaxEntries; ++i) {
        ASSERT_TRUE(breaker.AddEntry(&objects[i], i)) << i;
    }
    EXPECT_FALSE(breaker.AddEntry(&objects[ObjectBreakerComponent::kMaxEntries], 99));
    EXPECT_EQ(breaker.GetEntryCount(), ObjectBreakerComponent::kMaxEntries);
    EXPECT_EQ(breaker.GetEntry(31).damageKind, 31u);
    breaker.Update();  // no collision world: nothing to break
    breaker.Shutdown(nullptr);
    EXPECT_EQ(breaker.GetEntryCount(), 0u);
}

}  // namespace destructible_test
