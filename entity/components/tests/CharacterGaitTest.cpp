#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "data/tables/DataTable.h"
#include "entity/components/CharacterComponent.h"
#include "gameplay/ActionRestrictions.h"
#include "platform/scene/SceneNode.h"
#include "entity/components/tests/OneRowTable.h"

namespace {

// A movement row (data table 42) with the given float columns and no gait overrides (-1).
std::vector<uint8_t> MovementRecord(std::initializer_list<std::pair<uint32_t, float>> columns)
{
    std::vector<float> values(60, 0.0f);
    for (uint32_t c = 41; c <= 44; ++c) {
        values[c] = -1.0f;
    }
    for (const auto& [column, value] : columns) {
        values[column] = value;
    }
    std::vector<uint8_t> record(values.size() * 4);
    std::memcpy(record.data(), values.data(), record.size());
    return record;
}

class MovementRow : public OneRowTable {
public:
    explicit MovementRow(std::initializer_list<std::pair<uint32_t, float>> columns) :
        OneRowTable(MovementRecord(columns))
    {
    }
};

TEST(CharacterGaitTest, GaitBoundariesAndTinySpeeds)
{
    MovementRow row({{8, 1.5f}, {27, 3.0f}, {9, 5.0f}, {10, 8.0f}, {3, 3.0f}});
    CharacterComponent c;
    c.movement.row = row.Row();
    struct Case {
        float speed;
        int32_t gait;
        int32_t moveGait;
    } cases[] = {
        {0.0f, 0, 0}, {1e-8f, 0, 1}, {1.5f, 1, 1}, {std::nextafter(1.5f, 2.0f), 2, 2},
        {3.0f, 2, 2}, {5.0f, 3, 3}, {5.5f, 4, 4}, {-1.0f, 0, 0},
    };
    for (const Case& k : cases) {
        c.movement.currentSpeed = k.speed;
        EXPECT_EQ(c.GetGait(), k.gait) << k.speed;
        EXPECT_EQ(c.GetMoveGait(), k.moveGait) << k.speed;
    }
    EXPECT_FLOAT_EQ(c.GetGaitSpeed(4), 8.0f);
    EXPECT_FLOAT_EQ(c.GetGaitSpeed(5), 0.0f);
    EXPECT_FLOAT_EQ(c.GetGaitSpeedRatio(2), 1.0f);
}

TEST(CharacterGaitTest, AMissingReferenceSpeedGivesRatioZero)
{
    CharacterComponent noRow;
    noRow.movement.row = nullptr;
    EXPECT_EQ(noRow.GetGaitSpeedRatio(1), 0.0f);
    MovementRow tiny({{8, 1.5f}, {3, 1e-8f}});
    CharacterComponent c;
    c.movement.row = tiny.Row();
    EXPECT_EQ(c.GetGaitSpeedRatio(1), 0.0f);
}

TEST(CharacterGaitTest, SpeedLimitsAndTheWeaponModeBit)
{
    CharacterComponent c;
    EXPECT_EQ(c.GetSpeedLimit(), 0.0f);
    c.movement.speedLimits[0] = 2.0f;
    c.movement.speedLimits[3] = 5.0f;
    EXPECT_FLOAT_EQ(c.GetSpeedLimit(), 2.0f);
    c.movement.limitFlags |= MovementParameters::kLimitIgnoreFirstSlots;
    EXPECT_FLOAT_EQ(c.GetSpeedLimit(), 5.0f);
}

TEST(CharacterGaitTest, GaitPermissions)
{
    ActionRestrictions::BuildMaskTableFrom(nullptr);
    MovementRow row({{8, 1.5f}, {27, 3.0f}, {9, 5.0f}, {10, 8.0f}});
    CharacterComponent c;
    c.movement.row = row.Row();
    EXPECT_TRUE(c.CanUseGait1());
    EXPECT_TRUE(c.CanUseGait2());
    EXPECT_TRUE(c.CanUseTopGait());
    c.maxGait = 2;
    EXPECT_TRUE(c.CanUseGait2());
    EXPECT_FALSE(c.CanUseGait3());
    EXPECT_FALSE(c.CanUseTopGait());
    c.maxGait = 4;
    c.movement.speedLimits[2] = 1.5f;
    EXPECT_FALSE(c.CanUseGait2()) << "gait speed 1 is not under the limit";
    c.movement.speedLimits[2] = 4.0f;
    EXPECT_TRUE(c.CanUseGait3());
    EXPECT_FALSE(c.CanUseTopGait());
    c.actionRestrictions.Set(0, true);
    EXPECT_FALSE(c.CanUseGait1());
    c.flags |= CharacterComponent::kTopGaitAlways;
    EXPECT_TRUE(c.CanUseTopGait()) << "flag bit 41 ignores limit and permissions";
}

TEST(CharacterGaitTest, TeleportStopsAndFacesAndWeightByOrigin)
{
    CharacterComponent c;
    c.movement.currentSpeed = 3.0f;
    c.AddMotion(Vector3{1.0f, 2.0f, 3.0f});
    c.AddMotion(Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(c.motionDelta.x, 2.0f);
    c.Teleport(WorldPosition(), Vector3{0.0f, 1.0f, 0.0f});
    EXPECT_EQ(c.movement.currentSpeed, 0.0f);
    EXPECT_EQ(c.motionDelta.x, 0.0f);
    EXPECT_FLOAT_EQ(c.facing.GetCurrentYaw(), 1.0f);
    EXPECT_FLOAT_EQ(c.GetWeight(), 100.0f) << "no entity: no origin kind";
}

TEST(CharacterGaitTest, TeleportForgetsWhereEveryFootLastTouched)
{
    CharacterComponent c;
    SceneNode sector;
    c.footContactCount = 2;
    for (CharacterComponent::FootContact& contact : c.footContacts) {
        contact.remembered[0] = WorldPosition{&sector, Vector3{1.0f, 2.0f, 3.0f}};
        contact.remembered[1] = WorldPosition{&sector, Vector3{4.0f, 5.0f, 6.0f}};
        contact.emission = WorldPosition{&sector, Vector3{7.0f, 8.0f, 9.0f}};
    }
    c.Teleport(WorldPosition{}, Vector3{});
    for (const CharacterComponent::FootContact& contact : c.footContacts) {
        for (const WorldPosition& remembered : contact.remembered) {
            EXPECT_EQ(remembered.sector, nullptr);
            EXPECT_EQ(remembered.local.x, 0.0f);
            EXPECT_EQ(remembered.local.z, 0.0f);
        }
        EXPECT_EQ(contact.emission.sector, &sector) << "only the remembered positions go";
    }
}

}  // namespace
