#include "game/services/ActionMotionSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "game/services/ActionMotionWorld.h"
#include "game/services/LaunchMotion.h"
#include "game/services/LeapMotion.h"
#include "game/services/PushMotion.h"
#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "game/services/tests/QuietTargetPointSources.h"
#include "game/services/tests/SkinTestWorld.h"
#include "game/world/WorldObject.h"
#include "platform/core/DeltaTimer.h"
#include "tools/content/TestTableSet.h"

namespace {

// A motion too large for the inline storage: placing it must not compile.
class OversizedMotion final : public ActionMotionBase {
public:
    void Start() override {}
    void Finish() override {}
    bool IsActive() const override { return false; }
    bool IsDone() const override { return true; }
    void GetFrameDisplacement(Vector3*) const override {}
    void GetTravelDirection(Vector3*) const override {}

    unsigned char bulk[ActionMotionSlot::kStorageSize] = {};
};

template <class T>
concept PlaceableMotion = requires(ActionMotionSlot& slot) { slot.Emplace<T>(); };

static_assert(!PlaceableMotion<OversizedMotion>, "the storage must refuse a kind larger than itself");
static_assert(ActionMotionSlot::kFits<PushMotion> && ActionMotionSlot::kFits<LeapMotion> &&
              ActionMotionSlot::kFits<LaunchMotion>);

constexpr uint32_t kCharacter = 7;
constexpr uint32_t kTarget = 9;

struct MotionCharacter {
    WorldPosition position;
    float yaw = 0.0f;
    uint64_t flags = 0;
    bool falling = false;
    bool verticalEnabled = true;
    float verticalSpeed = 0.0f;
    float gravity = -9.8f;
    uint32_t gravityMode = 0;
    bool downward = false;
    bool heldInAir = false;
};

class TestMotionWorld final : public ActionMotionWorld {
public:
    bool HasCharacter(uint32_t entity) override { return characters.count(entity) != 0; }
    bool HasBody(uint32_t entity) override { return characters.count(entity) != 0; }
    bool GetPosition(uint32_t entity, WorldPosition* out) override
    {
        if (!HasCharacter(entity))
            return false;
        *out = characters[entity].position;
        return true;
    }
    float GetYaw(uint32_t entity) override { return characters[entity].yaw; }
    void GetFlatForward(uint32_t, Vector3* out) override { *out = {0.0f, 0.0f, 1.0f}; }
    void SetTargetYaw(uint32_t, float yaw) override { targetYaw = yaw; }
    uint64_t GetCharacterFlags(uint32_t entity) override { return HasCharacter(entity) ? characters[entity].flags : 0; }
    void SetCharacterFlags(uint32_t entity, uint64_t mask, bool on) override
    {
        if (HasCharacter(entity))
            characters[entity].flags = on ? (characters[entity].flags | mask) : (characters[entity].flags & ~mask);
    }
    bool IsFalling(uint32_t entity) override { return HasCharacter(entity) && characters[entity].falling; }
    bool IsVerticalMotionEnabled(uint32_t entity) override { return characters[entity].verticalEnabled; }
    float GetHeightAboveGround(uint32_t) override { return heightAboveGround; }
    bool GetGroundSnapValues(uint32_t, float* f, float* v, float* c) override
    {
        *f = 1.0f;
        *v = snapVelocity;
        *c = 0.0f;
        return true;
    }
    void SetGravity(uint32_t entity, float value, uint32_t mode) override
    {
        characters[entity].gravity = value;
        characters[entity].gravityMode = mode;
    }
    void RestoreGravity(uint32_t entity) override
    {
        characters[entity].gravity = -9.8f;
        characters[entity].gravityMode = 0;
    }
    uint32_t GetGravityMode(uint32_t entity) override { return characters[entity].gravityMode; }
    float GetGravityFactor(uint32_t) override { return 1.0f; }
    float GetGravityValue(uint32_t entity) override { return characters[entity].gravity; }
    float GetVerticalSpeed(uint32_t entity) override { return HasCharacter(entity) ? characters[entity].verticalSpeed : 0.0f; }
    void SetVerticalSpeed(uint32_t entity, float speed) override { characters[entity].verticalSpeed = speed; }
    void SetDownward(uint32_t entity, bool on) override { characters[entity].downward = on; }
    void SetHeldInAir(uint32_t entity, bool on) override { characters[entity].heldInAir = on; }
    void EnableMovementLock(uint32_t) override { ++movementLocks; }
    bool GetBodyReferencePoint(uint32_t, Vector3*) override { return false; }
    bool IsInMoveModeTwo(uint32_t, float*) override { return false; }
    bool GetBehaviourModuleIds(uint32_t entity, uint32_t* first, uint32_t* second) override
    {
        *first = 1;
        *second = 2;
        return HasCharacter(entity);
    }
    void SetAbilitySetFlag(uint8_t value) override { abilityFlag = value; }
    uint32_t GetAbilityLevel(uint32_t) override { return 1; }
    float GetOwnTargetRadius(uint32_t) override { return 0.5f; }
    uint32_t GetControllerRecordWord() override { return 0; }
    bool CastRay(const WorldPosition& start, const Vector3& delta, WorldPosition* hit) override
    {
        rays.emplace_back(start.local, delta);
        if (!groundBelow)
            return false;
        *hit = start;
        hit->local.y = 0.0f;
        return true;
    }
    float RandomUnit() override { return 0.5f; }
    float FrameSeconds() override { return 0.0f; }

    std::map<uint32_t, MotionCharacter> characters;
    float heightAboveGround = 5.0f;
    float snapVelocity = 0.0f;
    float targetYaw = 0.0f;
    int movementLocks = 0;
    int abilityFlag = -1;
    bool groundBelow = true;
    std::vector<std::pair<Vector3, Vector3>> rays;
};

class RecordingMotionListener final : public ActionMotionListener {
public:
    void OnMotionFinished(ActionMotion*) override { events.push_back('f'); }
    void OnMotionDestroyed(ActionMotion*) override { events.push_back('d'); }
    std::string events;
};

DeltaTimer SecondsTimer(float seconds)
{
    DeltaTimer timer;
    timer.delta = static_cast<int64_t>(seconds * 300000.0f + 0.5f);
    timer.timeScale = 1.0;
    return timer;
}

class ActionMotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({816, 672}));
        TableWriter leaps(1);
        // Duration 1 s, probe 2, reach 20, landed within 0.5.
        leaps.AddRow({1}, WordRecord({{5, Bits(1.0f)}, {7, Bits(2.0f)}, {12, Bits(1.5f)}, {13, Bits(20.0f)}, {16, Bits(0.5f)}}, 20));
        ASSERT_TRUE(tables.Fill(816, leaps));
        TableWriter launches(1);
        // Row 1: speed 5 slowing by 20 (no rising time), no vertical arc.
        launches.AddRow({1}, WordRecord({{6, Bits(5.0f)}, {7, Bits(-20.0f)}}, 21));
        // Row 2: speed and acceleration of one sign.
        launches.AddRow({2}, WordRecord({{6, Bits(5.0f)}, {7, Bits(1.0f)}}, 21));
        // Row 3: an arc 2 high rising for 0.5 s.
        launches.AddRow({3}, WordRecord({{3, Bits(2.0f)}, {4, Bits(0.5f)}, {6, Bits(1.0f)}}, 21));
        ASSERT_TRUE(tables.Fill(672, launches));
        world.characters[kCharacter] = MotionCharacter();
        MotionCharacter target;
        target.position.local = {0.0f, 0.0f, 6.0f};
        world.characters[kTarget] = target;
        SetActionMotionWorld(&world);
        g_targetPointManager = CreateWorldObject<TargetPointManager>();
        g_targetPointSources = &sources;
        sources.active = {kTarget};
        slot.owner = kCharacter;
    }
    void TearDown() override
    {
        slot.Destroy();
        if (point != nullptr)
            point->Release();
        g_targetPointSources = nullptr;
        DestroyWorldObject(g_targetPointManager);
        SetActionMotionWorld(nullptr);
        tables.Close();
    }
    static uint32_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    TargetPoint* MakeTarget()
    {
        point = g_targetPointManager->Create();
        point->SetKind(TargetPoint::kFixed);
        point->SetEntity(kTarget);
        point->SetRadius(0.5f);
        WorldPosition at;
        at.local = {0.0f, 1.0f, 6.0f};
        point->SetWorldPosition(at);
        return point;
    }
    ActionMotionDescription Leap()
    {
        ActionMotionDescription description;
        description.kind = ActionMotionDescription::kLeap;
        description.owner = kCharacter;
        description.target = MakeTarget();
        description.rowId = 1;
        return description;
    }
    ActionMotionDescription Push(float speed, float limit, float advance = 0.0f)
    {
        ActionMotionDescription description;
        description.kind = ActionMotionDescription::kPush;
        description.owner = kCharacter;
        description.initialSpeed = speed;
        description.timeLimit = limit;
        description.initialAdvance = advance;
        return description;
    }

    TestTableSet tables;
    TestMotionWorld world;
    QuietTargetPointSources sources;
    TargetPoint* point = nullptr;
    ActionMotionSlot slot;
    RecordingMotionListener listener;
};

}  // namespace

TEST_F(ActionMotionTest, ReplaceBuildsKindsOneAndTwoAndFinishesTheCurrentMotion)
{
    ActionMotion* push = slot.Replace(Push(1.0f, 0.0f));
    ASSERT_NE(push, nullptr);
    EXPECT_NE(dynamic_cast<PushMotion*>(push), nullptr);
    push->SetListener(&listener);
    ActionMotion* next = slot.Replace(Leap());
    EXPECT_EQ(listener.events, "fd");
    EXPECT_NE(dynamic_cast<LeapMotion*>(next), nullptr);
    // The leap holds its own reference of the target point until it is destroyed.
    EXPECT_EQ(point->ReferenceCount(), 2);
    ActionMotionDescription other;
    other.kind = 3;
    EXPECT_EQ(slot.Replace(other), nullptr);
    EXPECT_EQ(slot.Current(), nullptr);
    EXPECT_EQ(point->ReferenceCount(), 1);
}

TEST_F(ActionMotionTest, EachKindFinishesAtOnceWhenWhatItNeedsIsMissing)
{
    struct Case {
        const char* name;
        uint32_t kind;  // 1 push, 2 leap, 3 launch
        uint32_t owner;
        bool target;
        uint32_t row;
    };
    const Case cases[] = {
        {"push without its character", 1, 42, false, 0},
        {"leap without its character", 2, 42, true, 1},
        {"leap without a target", 2, kCharacter, false, 1},
        {"leap without its row", 2, kCharacter, true, 77},
        {"launch without its character", 3, 42, false, 1},
        {"launch without its row", 3, kCharacter, false, 77},
        {"launch without a row id", 3, kCharacter, false, 0},
    };
    for (const Case& c : cases) {
        ActionMotion* motion = nullptr;
        if (c.kind == 3) {
            LaunchMotionRecord record;
            record.owner = c.owner;
            record.rowId = c.row;
            motion = slot.Emplace<LaunchMotion>(record);
        } else {
            ActionMotionDescription description = Push(1.0f, 0.0f);
            description.kind = c.kind;
            description.owner = c.owner;
            description.rowId = c.row;
            description.target = c.target ? MakeTarget() : nullptr;
            motion = slot.Replace(description);
        }
        ASSERT_NE(motion, nullptr) << c.name;
        RecordingMotionListener heard;
        motion->SetListener(&heard);
        motion->Start();
        EXPECT_FALSE(motion->IsActive()) << c.name;
        EXPECT_TRUE(motion->IsDone()) << c.name;
        EXPECT_EQ(heard.events, "f") << c.name;
        // The owner drops a motion that is neither active nor keeping itself ticked.
        EXPECT_FALSE(slot.Tick(SecondsTimer(0.1f))) << c.name;
        EXPECT_EQ(heard.events, "fd") << c.name;
        if (point != nullptr) {
            point->Release();
            point = nullptr;
        }
    }
}

TEST_F(ActionMotionTest, ATimeLimitedSlideTakesBackItsOvershoot)
{
    auto* push = static_cast<PushMotion*>(slot.Replace(Push(4.0f, 0.5f)));
    world.characters[kCharacter].verticalSpeed = 3.0f;
    push->Start();
    float travelled = 0.0f;
    int frames = 0;
    // The owner's first tick after Start is skipped.
    slot.Tick(SecondsTimer(0.2f));
    while (push->IsActive() && frames < 10) {
        slot.Tick(SecondsTimer(0.2f));
        Vector3 step;
        push->GetFrameDisplacement(&step);
        travelled += step.z;
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_NEAR(travelled, 4.0f * 0.5f, 1e-4f);
    EXPECT_EQ(world.characters[kCharacter].verticalSpeed, 0.0f);
}

TEST_F(ActionMotionTest, AnInitialAdvanceMovesInStartAndTheNextTickDoesNothing)
{
    auto* push = static_cast<PushMotion*>(slot.Replace(Push(4.0f, 0.0f, 0.25f)));
    push->Start();
    Vector3 step;
    push->GetFrameDisplacement(&step);
    EXPECT_NEAR(step.z, 1.0f, 1e-4f);
    EXPECT_NE(push->GetBaseFlags() & ActionMotionBase::kSkipNextUpdate, 0u);
    slot.Tick(SecondsTimer(0.5f));
    push->GetFrameDisplacement(&step);
    EXPECT_NEAR(step.z, 1.0f, 1e-4f);
    slot.Tick(SecondsTimer(0.5f));
    push->GetFrameDisplacement(&step);
    EXPECT_NEAR(step.z, 2.0f, 1e-4f);
}

TEST_F(ActionMotionTest, ASlideStopsWhenItsSpeedIsSpentOnTheGround)
{
    auto* push = static_cast<PushMotion*>(slot.Replace(Push(0.0f, 0.0f)));
    world.characters[kCharacter].falling = true;
    push->Start();
    slot.Tick(SecondsTimer(0.1f));
    slot.Tick(SecondsTimer(0.1f));
    EXPECT_TRUE(push->IsActive());
    world.characters[kCharacter].falling = false;
    slot.Tick(SecondsTimer(0.1f));
    EXPECT_FALSE(push->IsActive());
}

TEST_F(ActionMotionTest, LaunchSpeedNeverChangesSign)
{
    LaunchMotionRecord record;
    record.owner = kCharacter;
    record.rowId = 1;
    auto* launch = slot.Emplace<LaunchMotion>(record);
    launch->Start();
    // Without a rising time in the row it is |acceleration / speed| (in that order) when the two
    // have opposite signs.
    EXPECT_FLOAT_EQ(launch->GetRisingTime(), 4.0f);
    for (int i = 0; i < 10; ++i) {
        slot.Tick(SecondsTimer(0.1f));
        EXPECT_GE(launch->GetHorizontalSpeed(), 0.0f) << i;
    }
    EXPECT_EQ(launch->GetHorizontalSpeed(), 0.0f);

    record.rowId = 2;
    launch = slot.Emplace<LaunchMotion>(record);
    launch->Start();
    EXPECT_FLOAT_EQ(launch->GetRisingTime(), 300.0f);
}

TEST_F(ActionMotionTest, ALaunchArcLiftsTheCharacterAndLetsGoOfItsRecordWhenDestroyed)
{
    LaunchMotionRecord record;
    record.owner = kCharacter;
    record.rowId = 3;
    record.verticalLaunch = 1;
    record.facingYaw = 1.0f;
    auto* launch = slot.Emplace<LaunchMotion>(record);
    launch->SetListener(&listener);
    launch->Start();
    MotionCharacter& character = world.characters[kCharacter];
    EXPECT_FLOAT_EQ(character.verticalSpeed, 8.0f);   // 2 x height / time
    EXPECT_FLOAT_EQ(character.gravity, -16.0f);       // -speed / time
    EXPECT_EQ(character.gravityMode, 4u);
    EXPECT_NE(character.flags & ActionMotionWorld::kFlagLaunched, 0u);
    EXPECT_EQ(world.movementLocks, 1);
    EXPECT_TRUE(launch->ControlsFacing());
    EXPECT_FLOAT_EQ(world.targetYaw, 1.0f);
    EXPECT_TRUE(launch->IsInCustomFall());

    // Coming down while airborne lands it.
    character.flags |= ActionMotionWorld::kFlagAirborne;
    character.verticalSpeed = -1.0f;
    slot.Tick(SecondsTimer(0.1f));
    slot.Tick(SecondsTimer(0.1f));
    EXPECT_EQ(launch->GetPhase(), LaunchMotion::kLanded);
    launch->RequestStop();
    EXPECT_TRUE(launch->IsDone());
    slot.Tick(SecondsTimer(0.1f));
    EXPECT_FALSE(launch->IsActive());
    EXPECT_EQ(character.gravityMode, 0u);
    EXPECT_EQ(character.flags & ActionMotionWorld::kFlagLaunched, 0u);
    character.heldInAir = true;
    slot.Destroy();
    EXPECT_FALSE(character.heldInAir);
    EXPECT_EQ(listener.events, "fd");
}

TEST_F(ActionMotionTest, ALeapWhoseTargetBecomesUnusableFinishesOnTheNextUpdate)
{
    auto* leap = static_cast<LeapMotion*>(slot.Replace(Leap()));
    leap->Start();
    EXPECT_EQ(world.abilityFlag, 0);
    slot.Tick(SecondsTimer(0.1f));
    slot.Tick(SecondsTimer(0.1f));
    EXPECT_TRUE(leap->IsActive());
    Vector3 step;
    leap->GetFrameDisplacement(&step);
    EXPECT_GT(step.z, 0.0f);
    sources.active.clear();
    slot.Tick(SecondsTimer(0.1f));
    EXPECT_FALSE(leap->IsActive());
}

TEST_F(ActionMotionTest, ALeapWithoutGroundAimsAboveTheTargetAndFlagsTheLaunch)
{
    world.groundBelow = false;
    auto* leap = static_cast<LeapMotion*>(slot.Replace(Leap()));
    leap->Start();
    slot.Tick(SecondsTimer(0.1f));
    slot.Tick(SecondsTimer(0.1f));
    ASSERT_FALSE(world.rays.empty());
    EXPECT_NE(leap->GetFlags() & LeapMotion::kNoGround, 0u);
    EXPECT_NE(world.characters[kCharacter].flags & ActionMotionWorld::kFlagLaunched, 0u);
    EXPECT_GT(leap->GetLandingPoint().local.y, 1.0f);
    // Its end clears the launch flag.
    for (int i = 0; i < 12 && leap->IsActive(); ++i)
        slot.Tick(SecondsTimer(0.1f));
    EXPECT_FALSE(leap->IsActive());
    EXPECT_EQ(world.characters[kCharacter].flags & ActionMotionWorld::kFlagLaunched, 0u);
}
