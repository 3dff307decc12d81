#include <gtest/gtest.h>

#include <vector>

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "platform/scene/SceneNode.h"
#include "gameplay/PlayerController.h"
#include "render/ViewEnvironmentState.h"
#include "entity/components/tests/OneRowTable.h"
#include "world/LoadedMap.h"
#include "world/MapManager.h"

namespace {

using namespace entity_test;

// A character entity placed in a sector with an attached-object sibling; its animation sibling is
// a stand-in (the probe only asks that it exists).
class CharacterGround : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        EntityFixture::SetUp();
        declaring.declare = {7, 10, 14};
        entity = manager->CreateEntityNow(KindSixRequest());
        ASSERT_NE(entity, nullptr);
        character = entity->GetCharacterComponent();
        ASSERT_NE(character, nullptr);
        character->animation = reinterpret_cast<AnimationComponent*>(&standIn);
        ASSERT_NE(character->attachedObjects, nullptr);
        sector = SceneNodePool::Get()->CreateNode(0);
        ASSERT_NE(sector, nullptr);
        MoveTo(Vector3{0.0f, 0.0f, 0.0f});
    }
    void TearDown() override
    {
        sector->Release();
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }
    void MoveTo(const Vector3& local)
    {
        WorldPosition place;
        place.sector = sector;
        place.local = local;
        entity->SetWorldPosition(place);
    }
    // As if an earlier probe had found ground here.
    void PretendGroundFound()
    {
        character->groundHit.sector = sector;
        character->groundHit.body = &standIn;
    }

    int standIn = 0;
    Entity* entity = nullptr;
    CharacterComponent* character = nullptr;
    SceneNode* sector = nullptr;
};

TEST_F(CharacterGround, ANewCharacterIsProbedAtOnceAndTakesItsTurnReference)
{
    character->facing.SetCurrentRotation(0.0f, 1.25f, 0.0f);
    character->ProbeGround(0.016f);
    EXPECT_NE(character->flags & CharacterComponent::kGroundProbed, 0u);
    EXPECT_EQ(character->groundProbeOrigin.sector, sector);
    EXPECT_FLOAT_EQ(character->groundProbeYaw, 1.25f);
    EXPECT_EQ(character->groundHit.sector, nullptr) << "no collision world: nothing is hit";
    EXPECT_FLOAT_EQ(character->GetHeightAboveGround(), 15.0f);

    // A hit 1.5 below the entity (in the same sector) reads as that height.
    MoveTo(Vector3{0.0f, 2.0f, 0.0f});
    character->footProbeHit.sector = sector;
    character->footProbeHit.points[0] = Vector3{0.0f, 0.5f, 0.0f};
    EXPECT_FLOAT_EQ(character->GetHeightAboveFootHit(), 1.5f);
}

TEST_F(CharacterGround, OnlyAMoveAcrossOrUpOfMoreThanHalfAUnitProbesAgain)
{
    character->ProbeGround(0.016f);
    PretendGroundFound();
    struct Step {
        Vector3 to;
        bool probed;
        const char* why;
    } steps[] = {
        {{0.4f, 0.0f, 0.0f}, false, "0.4 across"},
        {{0.0f, -3.0f, 0.0f}, false, "straight down by any amount"},
        {{0.0f, 0.5f, 0.0f}, false, "exactly 0.5 up"},
        {{0.0f, 0.6f, 0.0f}, true, "0.6 up"},
        {{0.4f, 0.0f, 0.4f}, true, "0.57 across diagonally"},
    };
    for (const Step& step : steps) {
        MoveTo(step.to);
        character->ProbeGround(0.016f);
        EXPECT_EQ(character->groundHit.sector == nullptr, step.probed) << step.why;
        // Start each step from a probe at the origin with ground found.
        MoveTo(Vector3{});
        character->groundProbeOrigin.sector = sector;
        character->groundProbeOrigin.local = Vector3{};
        PretendGroundFound();
    }
}

TEST_F(CharacterGround, NothingWithoutTheSiblingsOrWhileSwitchedOff)
{
    character->animation = nullptr;
    character->ProbeGround(0.016f);
    EXPECT_EQ(character->flags & CharacterComponent::kGroundProbed, 0u);
    character->animation = reinterpret_cast<AnimationComponent*>(&standIn);
    character->flags |= CharacterComponent::kGroundProbed | CharacterComponent::kGroundProbeOff;
    character->steepSlopeTime = 2.0f;
    character->ProbeGround(0.016f);
    EXPECT_EQ(character->groundProbeOrigin.sector, nullptr);
    EXPECT_FLOAT_EQ(character->steepSlopeTime, 2.0f);
}

// The environment state of the character's view slot, left as found.
class CharacterSurface : public CharacterGround {
protected:
    void SetUp() override
    {
        CharacterGround::SetUp();
        state = ViewEnvironmentState::ForSlot(entity->GetWorldIndex());
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override
    {
        state->SetWantsPerPositionAnswer(false);
        state->SetActiveParameter(0.0f);
        state->AnswerQueries(0.0f);
        CharacterGround::TearDown();
    }
    ViewEnvironmentState* state = nullptr;
};

TEST_F(CharacterSurface, TheActiveParameterCountsOnlyWhenPositive)
{
    state->SetActiveParameter(2.5f);
    character->RefreshSurfaceValue();
    EXPECT_FLOAT_EQ(character->surfaceOverride, 2.5f);
    state->SetActiveParameter(0.0f);
    character->RefreshSurfaceValue();
    EXPECT_FLOAT_EQ(character->surfaceOverride, -1.0f);
}

TEST_F(CharacterSurface, APerPositionAnswerIsAskedOnceAndFindsTheCharacterAgain)
{
    state->SetWantsPerPositionAnswer(true);
    character->surfaceOverride = -1.0f;
    character->RefreshSurfaceValue();
    character->RefreshSurfaceValue();
    EXPECT_EQ(state->GetPendingCount(), 1u) << "one query while one is pending";
    EXPECT_NE(character->flags & CharacterComponent::kEnvironmentQueryPending, 0u);
    state->AnswerQueries(4.0f);
    EXPECT_FLOAT_EQ(character->surfaceOverride, 4.0f);
    EXPECT_EQ(character->flags & CharacterComponent::kEnvironmentQueryPending, 0u);

    // An answer for a character that is gone meanwhile is dropped.
    CharacterComponent::ReceiveSurfaceValue(0xFFFFFFu, 9.0f);
    EXPECT_FLOAT_EQ(character->surfaceOverride, 4.0f);
}

TEST(CharacterSlopeTest, SteepClimbsAndDescentsAccumulate)
{
    struct Case {
        float degrees;
        bool steep;
    } cases[] = {{7.5f, true}, {7.4f, false}, {-15.0f, true}, {-14.9f, false}, {30.0f, true}, {0.0f, false}};
    for (const Case& k : cases) {
        CharacterComponent c;
        c.steepSlopeTime = 1.0f;
        c.TrackSlope(k.degrees, 0.5f);
        EXPECT_FLOAT_EQ(c.slopeAngle, k.degrees);
        EXPECT_FLOAT_EQ(c.steepSlopeTime, k.steep ? 1.5f : 0.0f) << k.degrees;
    }
}

}  // namespace

namespace {

TEST_F(CharacterGround, AHighFallCutsTheBodysUpwardVelocityWhereTheMapAllowsIt)
{
    OneRowTable allowing(OneRowTable::BytesSet(240, {225}));
    OneRowTable quietMap(OneRowTable::BytesSet(96, {78}));
    OneRowTable loudMap(OneRowTable::BytesSet(96, {}));
    CharacterBodyComponent* body = character->body;
    ASSERT_NE(body, nullptr);
    character->movementRow = allowing.Row();
    character->flags |= uint64_t(1) << 37;  // signals without being the party leader
    body->lastSupportPoint.sector = sector;
    PlayerController player;
    g_playerController = &player;
    MapManager maps;
    g_mapManager = &maps;
    LoadedMap map;
    map.worldIndex = entity->GetWorldIndex();
    maps.SetLoadedMaps(&map, nullptr);

    struct Case {
        float height;
        bool alternate;
        const DataRow* mapRow;
        uint64_t extraFlags;
        bool signal;
        const char* why;
    } cases[] = {
        {6.0f, false, loudMap.Row(), 0, true, "six over the support"},
        {5.9f, false, loudMap.Row(), 0, false, "under six"},
        {10.0f, true, loudMap.Row(), 0, false, "the alternate flag asks for fifteen"},
        {15.0f, true, loudMap.Row(), 0, true, "fifteen with the alternate flag"},
        {10.0f, false, quietMap.Row(), 0, false, "the map row suppresses it"},
        {10.0f, false, nullptr, 0, true, "a map without a row"},
        {10.0f, false, loudMap.Row(), uint64_t(1) << 42, false, "flag bit 42"},
        {10.0f, false, loudMap.Row(), uint64_t(1) << 1, false, "flag bit 1"},
    };
    for (const Case& k : cases) {
        MoveTo(Vector3{0.0f, k.height, 0.0f});
        player.alternateFlag = k.alternate;
        map.mapRow = k.mapRow;
        const uint64_t saved = character->flags;
        character->flags |= k.extraFlags;
        body->flags = k.signal ? 0u : CharacterBodyComponent::kNoUpwardVelocity;
        character->UpdateAirAndVerticalMotion(0.0f);
        EXPECT_EQ((body->flags & CharacterBodyComponent::kNoUpwardVelocity) != 0, k.signal) << k.why;
        character->flags = saved;
    }

    // Without a support point the height is 0: no signal.
    body->lastSupportPoint.sector = nullptr;
    EXPECT_FLOAT_EQ(character->GetHeightAboveSupport(), 0.0f);
    EXPECT_FALSE(character->IsHighFallSignalAllowed() && character->GetHeightAboveSupport() >= 6.0f);
    // While a map change runs no map is found, so none suppresses it.
    map.mapRow = quietMap.Row();
    EXPECT_FALSE(character->IsHighFallSignalAllowed());
    maps.SetState(1);
    EXPECT_EQ(maps.FindLoadedMapForLayer(map.worldIndex), nullptr);
    EXPECT_TRUE(character->IsHighFallSignalAllowed());
    // The movement row must allow it.
    character->movementRow = nullptr;
    EXPECT_FALSE(character->IsHighFallSignalAllowed());
    g_playerController = nullptr;
    g_mapManager = nullptr;
}

}  // namespace
