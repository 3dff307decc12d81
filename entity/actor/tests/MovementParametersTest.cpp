#include <gtest/gtest.h>

#include "entity/actor/MovementLock.h"
#include "entity/actor/MovementLockOwner.h"
#include "entity/actor/MovementParameters.h"
#include "entity/actor/SpeedTerms.h"
#include "entity/actor/tests/ActorTables.h"

namespace {

using actor_test::ActorTables;
using actor_test::FloatRecord;

// Movement rows of table 42: gait speeds 1, 2, 6 and 8 (columns 8, 27, 9, 10), override gaits
// off (-1) unless a row says otherwise.
constexpr uint32_t kInstantRow = 1;    // acceleration and deceleration times 0
constexpr uint32_t kTimedRow = 2;      // deceleration 1 s, acceleration 2 s, alternate 4 s / 0.5 s
constexpr uint32_t kMinimumRow = 3;    // instant, minimum target speed 2
constexpr uint32_t kOverrideRow = 4;   // instant, override gaits 11, 12, 13, 14
constexpr uint32_t kLockRow = 5;       // column 55 = 7.5; action ids 39: 100, 38: 200, 46: 300, 37: 400

std::map<uint32_t, float> Gaits(std::map<uint32_t, float> extra)
{
    std::map<uint32_t, float> columns = {{8, 1.0f}, {27, 2.0f}, {9, 6.0f}, {10, 8.0f},
                                         {41, -1.0f}, {42, -1.0f}, {43, -1.0f}, {44, -1.0f}};
    for (const auto& [column, value] : extra) {
        columns[column] = value;
    }
    return columns;
}

class MovementFixture : public ActorTables {
protected:
    void SetUp() override
    {
        ActorTables::SetUp();
        TableWriter movement(1);
        movement.AddRow({kInstantRow}, FloatRecord(kColumns, Gaits({})));
        movement.AddRow({kTimedRow}, FloatRecord(kColumns, Gaits({{2, 1.0f}, {3, 2.0f}, {49, 4.0f}, {50, 0.5f}})));
        movement.AddRow({kMinimumRow}, FloatRecord(kColumns, Gaits({{28, 2.0f}})));
        movement.AddRow({kOverrideRow}, FloatRecord(kColumns, Gaits({{41, 11.0f}, {42, 12.0f}, {43, 13.0f}, {44, 14.0f}})));
        movement.AddRow({kLockRow}, FloatRecord(kColumns, {{55, 7.5f}}, {{39, 100}, {38, 200}, {46, 300}, {37, 400}}));
        Fill(42, movement);
        TableWriter values(1);
        for (uint32_t id : {100u, 200u, 300u, 400u, 500u}) {
            const float base = static_cast<float>(id);
            values.AddRow({id}, FloatRecord(8, {{5, base + 5.0f}, {6, base + 6.0f}, {7, base + 7.0f}}));
        }
        Fill(713, values);
    }

    static const DataRow* Row(uint32_t id) { return FindTableRow(42, id); }
};

struct SpeedCase {
    const char* name;
    uint32_t row;
    uint32_t flags;
    float current;
    float limit;
    float topOverride;
    float decelerationOverride;
    float lastInput;
    float input;
    bool run;
    float timeStep;
    float expectSpeed;
    float expectLastInput;
    float expectDecelerationOverride;
    float expectTopOverride;
};

TEST_F(MovementFixture, UpdateSpeedCases)
{
    const SpeedCase cases[] = {
        // name                          row           flags cur  lim   topO decO last  in    run    dt    speed  last  decO  topO
        {"half input walks at a quarter", kInstantRow, 0, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.5f, false, 0.1f, 1.5f, 0.5f, 0.0f, 0.0f},
        {"small stick change keeps input", kInstantRow, 0, 0.0f, 10.0f, 0.0f, 0.0f, 0.60f, 0.63f, false, 0.1f, 2.16f, 0.60f, 0.0f, 0.0f},
        {"running ignores the jitter rule", kInstantRow, 0, 0.0f, 10.0f, 0.0f, 0.0f, 0.60f, 0.63f, true, 0.1f, 0.63f * 0.63f * 8.0f, 0.63f, 0.0f, 0.0f},
        {"large change takes the input", kInstantRow, 0, 0.0f, 10.0f, 0.0f, 0.0f, 0.60f, 0.70f, false, 0.1f, 0.49f * 6.0f, 0.70f, 0.0f, 0.0f},
        {"speed limit caps the target", kInstantRow, 0, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, false, 0.1f, 3.0f, 1.0f, 0.0f, 0.0f},
        {"rate 0 jumps, capped at gait 4", kInstantRow, 0, 0.0f, 20.0f, 12.0f, 0.0f, 0.0f, 1.0f, true, 0.1f, 8.0f, 1.0f, 0.0f, 12.0f},
        {"top override dropped at walking speed", kInstantRow, 0, 0.0f, 20.0f, 5.0f, 0.0f, 0.0f, 0.5f, false, 0.1f, 1.5f, 0.5f, 0.0f, 0.0f},
        {"no input stops", kInstantRow, 0, 4.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"minimum target speed", kMinimumRow, 0, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.2f, false, 0.1f, 2.0f, 0.2f, 0.0f, 0.0f},
        {"accelerates over column 3", kTimedRow, 0, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 1.0f, false, 0.1f, 0.3f, 1.0f, 0.0f, 0.0f},
        {"decelerates over column 2", kTimedRow, 0, 3.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.1f, 2.4f, 0.0f, 0.0f, 0.0f},
        {"deceleration override used", kTimedRow, 0, 3.0f, 10.0f, 0.0f, 3.0f, 0.0f, 0.0f, false, 0.1f, 2.8f, 0.0f, 3.0f, 0.0f},
        {"deceleration override dropped on speed-up", kTimedRow, 0, 0.0f, 10.0f, 0.0f, 3.0f, 0.0f, 1.0f, false, 0.1f, 0.3f, 1.0f, 0.0f, 0.0f},
        {"override dropped on release with bit 2", kTimedRow, 4, 3.0f, 10.0f, 0.0f, 3.0f, 0.0f, 0.05f, false, 0.1f, 2.4f, 0.05f, 0.0f, 0.0f},
        {"alternate acceleration column 49", kTimedRow, 2, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 1.0f, false, 0.1f, 0.15f, 1.0f, 0.0f, 0.0f},
        {"alternate deceleration column 50", kTimedRow, 2, 3.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.1f, 1.8f, 0.0f, 0.0f, 0.0f},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        MovementParameters movement;
        movement.row = Row(c.row);
        movement.flags = c.flags;
        movement.currentSpeed = c.current;
        movement.speedLimit = c.limit;
        movement.topSpeedOverride = c.topOverride;
        movement.decelerationTimeOverride = c.decelerationOverride;
        movement.lastInput = c.lastInput;
        movement.UpdateSpeed(c.timeStep, c.input, c.run);
        EXPECT_NEAR(movement.currentSpeed, c.expectSpeed, 1e-5f);
        EXPECT_FLOAT_EQ(movement.lastInput, c.expectLastInput);
        EXPECT_FLOAT_EQ(movement.decelerationTimeOverride, c.expectDecelerationOverride);
        EXPECT_FLOAT_EQ(movement.topSpeedOverride, c.expectTopOverride);
    }
}

TEST_F(MovementFixture, UpdateSpeedWithoutRowDoesNothing)
{
    MovementParameters movement;
    movement.currentSpeed = 2.0f;
    movement.speedLimit = 10.0f;
    movement.UpdateSpeed(0.1f, 1.0f, true);
    EXPECT_EQ(movement.currentSpeed, 2.0f);
    EXPECT_EQ(movement.lastInput, 0.0f);
    movement.row = FindTableRow(42, 99);  // missing row
    movement.UpdateSpeed(0.1f, 1.0f, true);
    EXPECT_EQ(movement.currentSpeed, 2.0f);
}

TEST_F(MovementFixture, GaitOverridesWinUnlessIgnored)
{
    MovementParameters movement;
    movement.row = Row(kOverrideRow);
    EXPECT_EQ(movement.GetGaitSpeed1(), 11.0f);
    EXPECT_EQ(movement.GetGaitSpeed2(), 12.0f);
    EXPECT_EQ(movement.GetGaitSpeed3(), 13.0f);
    EXPECT_EQ(movement.GetGaitSpeed4(), 14.0f);
    movement.flags = MovementParameters::kIgnoreGaitOverrides;
    EXPECT_EQ(movement.GetGaitSpeed1(), 1.0f);
    EXPECT_EQ(movement.GetGaitSpeed2(), 2.0f);
    EXPECT_EQ(movement.GetGaitSpeed3(), 6.0f);
    EXPECT_EQ(movement.GetGaitSpeed4(), 8.0f);
    movement.flags = 0;
    movement.row = Row(kInstantRow);  // overrides of -1 are not used
    EXPECT_EQ(movement.GetGaitSpeed3(), 6.0f);
}

TEST_F(MovementFixture, CurveSpeedFollowsQuadratics)
{
    MovementParameters movement;
    movement.row = Row(kTimedRow);  // A = 2 s, D = 1 s, top 6: k = 1.5
    movement.speedLimit = 6.0f;
    movement.UpdateCurveSpeed(0.5f, 1.0f, true);
    EXPECT_FLOAT_EQ(movement.curveTime, 0.5f);
    EXPECT_FLOAT_EQ(movement.currentSpeed, 0.375f);
    for (int i = 0; i < 10; ++i) {
        movement.UpdateCurveSpeed(0.5f, 1.0f, true);
    }
    EXPECT_FLOAT_EQ(movement.curveTime, 2.0f);  // stops at the speed limit's time
    EXPECT_FLOAT_EQ(movement.currentSpeed, 6.0f);

    movement.UpdateCurveSpeed(0.5f, 1.0f, false);
    EXPECT_FLOAT_EQ(movement.curveTime, 0.5f);
    EXPECT_FLOAT_EQ(movement.currentSpeed, 1.5f);
    movement.UpdateCurveSpeed(1.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(movement.currentSpeed, 0.0f);
    movement.UpdateCurveSpeed(0.5f, 1.0f, false);
    EXPECT_EQ(movement.curveTime, 0.0f);

    // A time scale of 0 changes nothing; a scale of 2 halves the acceleration time.
    movement.currentSpeed = 1.0f;
    movement.UpdateCurveSpeed(0.5f, 0.0f, true);
    EXPECT_EQ(movement.currentSpeed, 1.0f);
    movement.currentSpeed = 0.0f;
    movement.UpdateCurveSpeed(0.5f, 2.0f, true);  // A = 1, k = 6
    EXPECT_FLOAT_EQ(movement.currentSpeed, 1.5f);
}

TEST_F(MovementFixture, CurveSpeedWithoutTimesDoesNothing)
{
    MovementParameters movement;
    movement.row = Row(kInstantRow);
    movement.currentSpeed = 3.0f;
    movement.curveTime = 0.25f;
    movement.UpdateCurveSpeed(0.5f, 1.0f, true);
    movement.UpdateCurveSpeed(0.5f, 1.0f, false);
    EXPECT_EQ(movement.currentSpeed, 3.0f);
    EXPECT_EQ(movement.curveTime, 0.25f);
}

// Records what the lock tells its owner.
class FakeLockOwner final : public MovementLockOwner {
public:
    void SetMovementLockFlag(bool on) override { movementFlag = on; }
    bool IsUnarmedFlagSet() const override { return unarmed; }
    int32_t GetWeaponMode() const override { return weaponMode; }

    bool movementFlag = false;
    bool unarmed = false;
    int32_t weaponMode = kNoAttachment;
};

TEST(MovementLockTest, PriorityWalk)
{
    struct Case {
        uint32_t block;
        uint32_t allow;
        bool expect;
    };
    const Case cases[] = {
        {0, 0, true},
        {1u << 8 | 1u << 0, 1u << 0, false},  // block 8 comes before allow 0
        {1u << 0, 1u << 0, true},             // allow 0 comes before block 0
        {1u << 0, 0, false},
        {1u << 6, 1u << 4, false},            // block 6 before allow 4
        {1u << 1, 1u << 4, true},             // allow 4 before block 1
        {1u << 9, 0, false},
        {1u << 7, 1u << 0, false},
        {0, 1u << 2, true},
    };
    for (const Case& c : cases) {
        MovementLock lock;
        lock.block = c.block;
        lock.allow = c.allow;
        EXPECT_EQ(lock.IsAllowed(), c.expect) << "block " << c.block << " allow " << c.allow;
    }
}

TEST(MovementLockTest, SetBlockBitRefusesBitsAboveNine)
{
    MovementLock lock;
    EXPECT_EQ(lock.SetBlockBit(9, true), 1u << 9);
    EXPECT_EQ(lock.SetBlockBit(10, true), 1u << 9);
    EXPECT_EQ(lock.SetBlockBit(31, true), 1u << 9);
    EXPECT_EQ(lock.SetBlockBit(3, true), 1u << 9 | 1u << 3);
    EXPECT_EQ(lock.SetBlockBit(9, false), 1u << 3);
}

TEST_F(MovementFixture, SetEnabledReloadsValueOnlyWhenSwitchingOff)
{
    FakeLockOwner owner;
    MovementLock lock;
    lock.row = Row(kLockRow);
    lock.owner = &owner;
    lock.value = 1.0f;

    lock.SetEnabled(false, true);  // off already: no reload
    EXPECT_EQ(lock.value, 1.0f);
    EXPECT_EQ(lock.block, 0u);

    lock.SetEnabled(true, true);
    EXPECT_EQ(lock.block, MovementLock::kBlockOn | MovementLock::kBlockForced);
    EXPECT_TRUE(owner.movementFlag);
    EXPECT_EQ(lock.value, 1.0f);
    lock.SetEnabled(true, false);
    EXPECT_EQ(lock.block, MovementLock::kBlockOn);

    lock.SetEnabled(false, true);
    EXPECT_EQ(lock.value, 7.5f);
    EXPECT_EQ(lock.block, 0u);
    EXPECT_FALSE(owner.movementFlag);
}

TEST_F(MovementFixture, UnarmedAndActionValues)
{
    FakeLockOwner owner;
    MovementLock lock;
    lock.row = Row(kLockRow);
    EXPECT_FALSE(lock.IsFlaggedUnarmed());  // no owner
    lock.owner = &owner;
    EXPECT_FALSE(lock.IsFlaggedUnarmed());
    owner.unarmed = true;
    EXPECT_TRUE(lock.IsFlaggedUnarmed());  // no attachment component
    for (int32_t mode : {0, 1}) {
        owner.weaponMode = mode;
        EXPECT_TRUE(lock.IsFlaggedUnarmed());
    }
    for (int32_t mode : {2, 3}) {
        owner.weaponMode = mode;
        EXPECT_FALSE(lock.IsFlaggedUnarmed());
    }

    MovementActionParams params;
    EXPECT_EQ(lock.GetActionValue(params, 1, 0), 105.0f);   // column 39
    EXPECT_EQ(lock.GetActionValue(params, 2, 0), 205.0f);   // column 38
    EXPECT_EQ(lock.GetActionValue(params, 0, 500), 505.0f);  // the given id
    EXPECT_EQ(lock.GetActionValue(params, 0, 0), 405.0f);   // armed: column 37
    owner.weaponMode = 0;
    EXPECT_EQ(lock.GetActionValue(params, 0, 0), 305.0f);   // unarmed: column 46
    EXPECT_EQ(lock.GetActionValue(params, 0, 77), 0.0f);    // missing row

    params.subRecordPasses = true;
    EXPECT_EQ(lock.GetActionValue(params, 1, 0), 106.0f);
    params.subRecordFlags = 0x8;
    EXPECT_EQ(lock.GetActionValue(params, 1, 0), 105.0f);
    params.flags = MovementActionParams::kFlagAlternateValue;
    EXPECT_EQ(lock.GetActionValue(params, 1, 0), 107.0f);
}

TEST(SpeedTermsTest, Evaluate)
{
    SpeedTerms terms;
    terms.add0 = 1.0f;
    terms.add1 = 2.0f;
    terms.speed = -5.0f;
    terms.factor = 0.5f;
    EXPECT_EQ(terms.Evaluate(), -2.0f);
    terms.flags9 = SpeedTerms::kScaleFalling;
    EXPECT_EQ(terms.Evaluate(), -1.0f);
    terms.flags9 |= SpeedTerms::kScaleHeld;
    EXPECT_EQ(terms.Evaluate(), -2.0f);
    terms.flags9 = SpeedTerms::kScaleFalling;
    terms.factor = -1.0f;  // a negative factor is not used
    EXPECT_EQ(terms.Evaluate(), -2.0f);
    terms.factor = 0.5f;
    terms.speed = 5.0f;  // rising speeds are never scaled
    EXPECT_EQ(terms.Evaluate(), 8.0f);
    for (uint32_t flag : {0x80u, 0x100u}) {
        terms.flags7 = flag;
        EXPECT_EQ(terms.Evaluate(), 0.0f);
    }
}

}  // namespace
