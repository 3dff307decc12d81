#include "entity/core/EntityAnchor.h"

#include <cmath>
#include <string>
#include <vector>

#include "entity/core/Entity.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "platform/scene/SceneNode.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

constexpr uint32_t kSwayRow = 1;      // base layout 500, fade in 1 s, fade out 2 s, targets 55:700, 486:9
constexpr uint32_t kOtherRow = 2;     // base layout 500, no fades, no targets
constexpr uint32_t kNoBaseRow = 3;    // base layout 501 (absent)
constexpr uint32_t kBaseLayout = 500;

// An anchor row: the fifteen words, then the target list.
std::vector<uint8_t> AnchorRow(uint32_t baseLayout, float fadeIn, float fadeOut, std::vector<std::pair<uint16_t, uint32_t>> targets)
{
    std::vector<uint32_t> words(15, 0);
    words[1] = targets.empty() ? 0 : 60;
    words[2] = static_cast<uint32_t>(targets.size());
    words[3] = baseLayout;
    words[4] = FloatBits(fadeIn);
    words[5] = FloatBits(fadeOut);
    words[6] = FloatBits(0.1f);   // amplitude about X
    words[9] = FloatBits(2.0f);   // angular frequency about X
    words[12] = FloatBits(90.0f); // phase about X: sin starts at 1
    for (const auto& [kind, id] : targets) {
        words.push_back(kind);
        words.push_back(id);
    }
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// Records what the anchor tells its observers.
struct RecordingObserver final : EntityAnchorObserver {
    void OnAnchorStarted(uint32_t key) override { events.push_back("started " + std::to_string(key)); }
    void OnAnchorFadeOutStarted(uint32_t key) override { events.push_back("fade out " + std::to_string(key)); }
    void OnAnchorReleased(uint32_t key) override { events.push_back("released " + std::to_string(key)); }
    bool OnAnchorUpdate(uint32_t, const DeltaTimer&, float strength, const float rotation[3]) override
    {
        strengths.push_back(strength);
        rotations.push_back(rotation[0]);
        return false;
    }
    std::vector<std::string> events;
    std::vector<float> strengths;
    std::vector<float> rotations;
};

class EntityAnchorTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        TableWriter rows(1);
        rows.AddRow({kSwayRow}, AnchorRow(kBaseLayout, 1.0f, 2.0f, {{55, 700}, {486, 9}}));
        rows.AddRow({kOtherRow}, AnchorRow(kBaseLayout, 0.0f, 0.0f, {}));
        rows.AddRow({kNoBaseRow}, AnchorRow(501, 0.0f, 0.0f, {}));
        Fill(329, rows);
        g_placedObjectRegistry = placed = CreateWorldObject<PlacedObjectRegistry>();
        PlacedObjectPart base;
        base.position.local = Vector3{10.0f, 0.0f, 0.0f};
        placed->SetMainPart(kBaseLayout, base);
        g_entityAnchor = anchor = CreateWorldObject<EntityAnchor>();
        ASSERT_TRUE(anchor->Initialize());
        anchor->AddObserver(&observer);
    }
    void TearDown() override
    {
        DestroyWorldObject(anchor);
        DestroyWorldObject(placed);
        EntityFixture::TearDown();
    }

    // An entity spawned by the placed object with the layout id (0: none).
    Entity* Spawn(uint32_t layoutId)
    {
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        if (entity != nullptr && layoutId != 0) {
            entity->layoutId = layoutId;
            placed->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, layoutId, entity->GetId());
        }
        return entity;
    }

    static DeltaTimer Seconds(double seconds)
    {
        DeltaTimer timer;
        timer.delta = static_cast<int64_t>(seconds * 300000.0);
        return timer;
    }

    PlacedObjectRegistry* placed = nullptr;
    EntityAnchor* anchor = nullptr;
    RecordingObserver observer;
};

TEST_F(EntityAnchorTest, ApplyingTheSameRowTwiceChangesNothing)
{
    Entity* target = Spawn(700);
    ASSERT_NE(target, nullptr);
    anchor->ApplyRow(kSwayRow, false);
    ASSERT_TRUE(anchor->IsActive());
    EXPECT_TRUE(anchor->IsAnchored(target->GetId()));
    EXPECT_EQ(target->GetAttachNode()->GetParent(), anchor->GetAnchorNode());
    DeltaTimer timer = Seconds(0.25);
    anchor->Update(timer);
    const float strength = anchor->GetStrength();

    anchor->ApplyRow(kSwayRow, false);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"started 1"}));
    EXPECT_EQ(anchor->GetStrength(), strength);
    EXPECT_EQ(anchor->GetAnchoredCount(), 1u);

    anchor->ApplyRow(kOtherRow, false);  // another row releases the first
    EXPECT_EQ(observer.events, (std::vector<std::string>{"started 1", "released 1", "started 2"}));
    EXPECT_FALSE(anchor->IsAnchored(target->GetId()));
    EXPECT_EQ(target->GetAttachNode(), target->GetSceneNode());
}

TEST_F(EntityAnchorTest, RowWithoutItsBasePartLeavesTheAnchorInactive)
{
    Entity* target = Spawn(700);
    anchor->ApplyRow(kNoBaseRow, false);
    EXPECT_FALSE(anchor->IsActive());
    EXPECT_EQ(anchor->GetAnchoredCount(), 0u);
    EXPECT_FALSE(anchor->AnchorEntity(*target));
    anchor->ApplyRow(99, false);  // no such row
    EXPECT_FALSE(anchor->IsActive());
    EXPECT_TRUE(observer.events.empty());
}

TEST_F(EntityAnchorTest, TargetsAndNewEntitiesOfTheRowAreAnchored)
{
    Entity* named = Spawn(700);
    Entity* member = Spawn(800);
    Entity* other = Spawn(900);
    placed->SetGroup(9, {800, 801});
    anchor->ApplyRow(kSwayRow, false);
    EXPECT_TRUE(anchor->IsAnchored(named->GetId()));
    EXPECT_TRUE(anchor->IsAnchored(member->GetId()));
    EXPECT_FALSE(anchor->IsAnchored(other->GetId()));
    EXPECT_FALSE(anchor->AnchorEntity(*named));  // already anchored

    Entity* fresh = Spawn(0);  // layout id 0 matches every row
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(anchor->IsAnchored(fresh->GetId()));

    // A destroyed entity leaves the map; the release leaves the others their own nodes.
    const EntityId gone = fresh->GetId();
    manager->DestroyEntity(gone);
    RunUpdate();
    EXPECT_FALSE(anchor->IsAnchored(gone));
    anchor->Release();
    EXPECT_EQ(named->GetAttachNode(), named->GetSceneNode());
    EXPECT_EQ(anchor->GetAnchoredCount(), 0u);
    EXPECT_FALSE(anchor->IsActive());
}

TEST_F(EntityAnchorTest, SwayFadesInAndAFadeOutStartsFromTheCurrentStrength)
{
    constexpr float kHalfPi = 1.5707964f;
    anchor->ApplyRow(kSwayRow, false);
    DeltaTimer half = Seconds(0.5);
    anchor->Update(half);  // strength at elapsed 0, then the fade moves on
    EXPECT_EQ(observer.strengths.back(), 0.0f);
    EXPECT_EQ(observer.rotations.back(), 0.0f);

    // Half-way through the fade-in (smoothstep(0.5) = 0.5) the fade-out starts from 0.5, not 1.
    anchor->StartFadeOut();
    EXPECT_EQ(observer.events.back(), "fade out 1");
    EXPECT_FLOAT_EQ(anchor->GetStrength(), 0.5f);
    DeltaTimer second = Seconds(1.0);
    anchor->Update(second);
    EXPECT_FLOAT_EQ(observer.strengths.back(), 0.5f);
    EXPECT_NEAR(observer.rotations.back(), 0.5f * 0.1f * std::sin(1.5f * 2.0f + kHalfPi), 1e-6f);
    anchor->Update(second);  // smoothstep(0.5) of 0.5 -> 0: 0.25
    EXPECT_FLOAT_EQ(observer.strengths.back(), 0.25f);
    EXPECT_TRUE(anchor->IsActive());

    // The fade is over: the last frame sways at its end strength 0, then the anchor lets go.
    anchor->Update(second);
    EXPECT_EQ(observer.strengths.back(), 0.0f);
    EXPECT_EQ(observer.rotations.back(), 0.0f);
    EXPECT_FALSE(anchor->IsActive());
    EXPECT_EQ(observer.events.back(), "released 1");
    const size_t updates = observer.strengths.size();
    anchor->Update(second);  // released: no more updates
    EXPECT_EQ(observer.strengths.size(), updates);
}

TEST_F(EntityAnchorTest, FadeOutWithoutAFadeRunningStartsFromFull)
{
    anchor->ApplyRow(kOtherRow, false);  // no fade-in: full strength at once
    DeltaTimer timer = Seconds(0.1);
    anchor->Update(timer);
    EXPECT_EQ(observer.strengths.back(), 1.0f);
    anchor->StartFadeOut();  // fade-out of 0 s: released at the next update
    anchor->Update(timer);
    EXPECT_FALSE(anchor->IsActive());
    anchor->StartFadeOut();  // no row: nothing
    EXPECT_EQ(observer.events, (std::vector<std::string>{"started 2", "fade out 2", "released 2"}));
}

TEST_F(EntityAnchorTest, PointsAndNodesFollowTheSway)
{
    Entity* target = Spawn(700);
    WorldPosition place;
    place.local = Vector3{12.0f, 1.0f, 0.0f};
    const float rotation[3] = {0.0f, 0.0f, 0.0f};
    target->SetWorldTransform(place, rotation, 0);
    anchor->ApplyRow(kOtherRow, false);
    ASSERT_TRUE(anchor->AnchorEntity(*target));

    WorldPosition probe;
    probe.local = Vector3{12.0f, 0.0f, 0.0f};
    Vector3 still = anchor->TransformPoint(probe);  // no sway yet: the point itself
    EXPECT_FLOAT_EQ(still.x, 12.0f);
    EXPECT_FLOAT_EQ(still.y, 0.0f);

    DeltaTimer timer = Seconds(0.0);
    anchor->Update(timer);  // time 0: rotation about X = 0.1 x sin(90 degrees) = 0.1
    EXPECT_FLOAT_EQ(anchor->GetSwayRotation()[0], 0.1f);
    anchor->ApplyTransforms(timer);
    EXPECT_FLOAT_EQ(anchor->GetAnchorNode()->GetPosition()[0], 10.0f);
    EXPECT_FLOAT_EQ(anchor->GetAnchorNode()->GetRotation()[0], 0.1f);
    const float* local = target->GetAttachNode()->GetPosition();
    EXPECT_FLOAT_EQ(local[0], 2.0f);  // relative to the base
    EXPECT_FLOAT_EQ(local[1], 1.0f);

    // A point above the base turns with the sway about X: its height and depth change.
    WorldPosition above;
    above.local = Vector3{10.0f, 1.0f, 0.0f};
    const Vector3 moved = anchor->TransformPoint(above);
    EXPECT_NEAR(moved.x, 10.0f, 1e-5f);
    EXPECT_NEAR(moved.y * moved.y + moved.z * moved.z, 1.0f, 1e-5f);
    EXPECT_GT(std::fabs(moved.z), 0.05f);
    const WorldPosition onBase = anchor->TransformPosition(above);
    EXPECT_EQ(onBase.sector, anchor->GetBasePosition().sector);
    EXPECT_FLOAT_EQ(onBase.local.y, moved.y);
}

}  // namespace
