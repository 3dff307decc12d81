#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entity/core/AttachedRenderModelComponent.h"
#include "entity/core/CharacterResourceCache.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/FollowerLightCharacterCalls.h"
#include "entity/core/FollowerLightComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/scene/SceneNode.h"
#include "render/GraphicsParameterManager.h"
#include "render/RenderModelComponent.h"
#include "render/RenderScene.h"
#include "vfx/EffectInstance.h"

namespace {

using namespace entity_test;

// Records what the light asks of the character components; answers a set owner speed.
class FollowerLightRecordingCalls final : public FollowerLightCharacterCalls {
public:
    void PlayAction(Entity& character, uint32_t actionId, float blendTime) const override
    {
        log.push_back("action " + std::to_string(actionId) + " to " + std::to_string(character.GetId()) +
                      (blendTime == 0.0f ? "" : " blended"));
    }
    void SetActionRestriction(Entity&, uint32_t bit, bool on) const override
    {
        log.push_back("restriction " + std::to_string(bit) + (on ? " on" : " off"));
    }
    void HoldDeceleration(Entity&, float seconds) const override
    {
        log.push_back(seconds == 1.5f ? "decelerate 1.5" : "decelerate other");
    }
    float GetSpeed(const Entity&) const override { return ownerSpeed; }
    void BindCollisionBody(Entity&, CharacterProxy*) const override { log.push_back("bind"); }
    void PlaceBody(Entity& entity, const WorldPosition& position) const override
    {
        placedEntity = entity.GetId();
        placed = position;
        ++placeCount;
    }

    mutable std::vector<std::string> log;
    mutable EntityId placedEntity = 0;
    mutable WorldPosition placed;
    mutable int placeCount = 0;
    float ownerSpeed = 0.0f;
};

class FollowerLightTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        g_graphicsParameterManager = &graphics;
        SetFollowerLightCharacterCalls(&calls);
        // Every entity (the companion among them) can carry attached render models.
        declaring.declare = {g_componentTypeIndex<AttachedRenderModelComponent>};
        EntityCreateInfo request = FreeRequest();
        owner = manager->CreateEntityNow(request);
        ASSERT_NE(owner, nullptr);
        light = static_cast<FollowerLightComponent*>(
            manager->GetComponentManagers().FollowerLightComponentManager().CreateComponent(owner->GetId()));
        ASSERT_NE(light, nullptr);
        light->SetEntity(owner);
        owner->GetWorldPosition(&ownerAt);
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        SetFollowerLightCharacterCalls(nullptr);
        g_graphicsParameterManager = nullptr;
    }

    // Runs the sequence from switching on to state 5 (the light fully set up, fade 0).
    void RunToShown()
    {
        light->SetActive(1, false);
        for (float seconds : {0.0f, 0.75f, 0.0f, 0.3125f, 0.5f}) {
            light->Update(seconds);
        }
        ASSERT_EQ(light->GetState(), 5u);
    }
    // The placement relative to the owner's position.
    Vector3 PlacementFromOwner() const
    {
        Vector3 offset;
        WorldPosition::Difference(&offset, ownerAt, light->placement);
        return offset;
    }
    Vector3 FromOwner(const WorldPosition& position) const
    {
        Vector3 offset;
        WorldPosition::Difference(&offset, ownerAt, position);
        return offset;
    }

    RenderScene scene;
    GraphicsParameterManager graphics;
    FollowerLightRecordingCalls calls;
    Entity* owner = nullptr;
    FollowerLightComponent* light = nullptr;
    WorldPosition ownerAt;
};

TEST_F(FollowerLightTest, TheSequenceRunsItsTimesAndFadesTheLightInAndOut)
{
    light->SetActive(1, false);
    light->Update(0.0f);
    EXPECT_EQ(light->GetState(), 1u);
    ASSERT_GE(light->companionId, 0) << "the companion is made at once";
    Entity* companion = manager->FindEntity(static_cast<EntityId>(light->companionId));
    ASSERT_NE(companion, nullptr);
    AttachedRenderModel* model = light->light;
    ASSERT_NE(model, nullptr) << "the companion gets its light when it is made";
    EXPECT_FALSE(model->GetVisibility()) << "hidden at first";
    EXPECT_EQ(light->lightShown, 0);
    EXPECT_FLOAT_EQ(model->factor, 0.2f);
    EXPECT_FLOAT_EQ(model->colourTemperature, 2500.0f);

    struct Step {
        float seconds;
        uint32_t state;
    };
    // 0.7 s, then the companion starts it, 0.3 s, 0.5 s.
    for (const Step& step : {Step{0.625f, 1}, Step{0.125f, 2}, Step{0.0f, 3}, Step{0.25f, 3}, Step{0.0625f, 4},
                             Step{0.4375f, 4}, Step{0.125f, 5}}) {
        light->Update(step.seconds);
        EXPECT_EQ(light->GetState(), step.state) << "after " << step.seconds;
    }
    EXPECT_TRUE(model->GetVisibility()) << "shown from state 4 on";
    EXPECT_EQ(light->lightShown, 1);
    const SceneNode* node = model->GetSceneNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node == companion->GetSceneNode() || node->GetParent() == companion->GetSceneNode())
        << "the light sits on the companion";
    EXPECT_FLOAT_EQ(light->GetLightIntensity(), 0.0f);
    light->Update(0.15f);
    EXPECT_NEAR(light->GetLightIntensity(), 275.0f, 1e-3f);
    light->Update(0.15f);
    EXPECT_NEAR(light->GetLightIntensity(), 550.0f, 1e-3f) << "full 0.3 s into state 5";
    EXPECT_NEAR(model->intensity, 550.0f, 1e-3f) << "pushed to the light";
    EXPECT_FLOAT_EQ(model->factor, 0.2f);
    EXPECT_TRUE(model->enabled[0] && model->enabled[1]);
    light->Update(1.0f);
    EXPECT_FLOAT_EQ(light->GetLightIntensity(), 550.0f) << "held at full";

    light->SetActive(0, false);
    for (const Step& step : {Step{0.0f, 6}, Step{0.875f, 6}, Step{0.125f, 7}}) {
        light->Update(step.seconds);
        EXPECT_EQ(light->GetState(), step.state) << "after " << step.seconds;
    }
    EXPECT_EQ(light->light, nullptr) << "the light is removed after 1.0 s in state 6";
    EXPECT_TRUE(companion->Get<AttachedRenderModelComponent>()->GetModels().empty());
    light->Update(0.15f);
    light->Update(0.15f);
    EXPECT_NEAR(light->GetLightIntensity(), 0.0f, 1e-3f) << "zero again 0.3 s into state 7";
    const int32_t companionId = light->companionId;
    light->Update(1.625f);
    EXPECT_EQ(light->GetState(), 7u);
    light->Update(0.125f);
    EXPECT_EQ(light->GetState(), 0u) << "2.0 s into state 7";
    EXPECT_EQ(light->companionId, -1);
    RunUpdate();
    EXPECT_EQ(manager->FindEntity(static_cast<EntityId>(companionId)), nullptr) << "the companion is destroyed";
}

TEST_F(FollowerLightTest, SwitchingOffEarlyRunsOnAndSwitchingOnAgainStartsOver)
{
    light->SetActive(1, false);
    for (float seconds : {0.0f, 0.75f, 0.0f, 0.3125f}) {
        light->Update(seconds);
    }
    ASSERT_EQ(light->GetState(), 4u);
    light->SetActive(0, false);
    light->Update(0.5f);
    EXPECT_EQ(light->GetState(), 5u) << "the appearance runs on";
    light->Update(0.0f);
    EXPECT_EQ(light->GetState(), 6u) << "and moves on at once";
    light->Update(1.0f);
    ASSERT_EQ(light->GetState(), 7u);

    const int32_t first = light->companionId;
    light->SetActive(1, false);
    EXPECT_EQ(light->GetState(), 0u) << "switching on while running starts over";
    EXPECT_EQ(light->companionId, -1);
    light->Update(0.0f);
    EXPECT_EQ(light->GetState(), 1u);
    EXPECT_GE(light->companionId, 0);
    EXPECT_NE(light->companionId, first) << "a new companion";
    EXPECT_NE(light->light, nullptr) << "with a new light";

    light->SetActive(1, false);
    EXPECT_EQ(light->GetState(), 1u) << "an unchanged value does nothing";
}

TEST_F(FollowerLightTest, SwitchingTellsTheOwner)
{
    const std::string to = " to " + std::to_string(owner->GetId());
    struct Step {
        uint8_t value;
        bool notify;
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {1, true, {"action 10079" + to, "restriction 19 on", "decelerate 1.5"}},
        {1, true, {}},  // unchanged
        {0, true, {"action 10080" + to, "restriction 19 off"}},
        {2, false, {"restriction 19 on", "decelerate 1.5"}},
        {0, false, {"restriction 19 off"}},
    };
    for (const Step& step : steps) {
        calls.log.clear();
        light->SetActive(step.value, step.notify);
        EXPECT_EQ(calls.log, step.expected) << int(step.value) << (step.notify ? " notified" : " quiet");
    }

    SetFollowerLightCharacterCalls(nullptr);
    calls.log.clear();
    light->SetActive(1, true);
    EXPECT_TRUE(light->IsActive()) << "without the character side the switch still works";
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(FollowerLightTest, TheCompanionAppearsAtTheStartOffsetThenSnapsBesideTheOwnerWhenShown)
{
    light->SetActive(1, false);
    light->Update(0.0f);
    light->Update(0.75f);
    ASSERT_EQ(light->GetState(), 2u);
    Vector3 at = PlacementFromOwner();
    EXPECT_NEAR(at.x, 0.3f, 1e-4f);
    EXPECT_NEAR(at.y, 1.5f, 1e-4f);
    EXPECT_NEAR(at.z, 0.7f, 1e-4f);
    EXPECT_EQ(calls.placedEntity, static_cast<EntityId>(light->companionId)) << "the companion's body follows";
    at = FromOwner(calls.placed);
    EXPECT_NEAR(at.z, 0.7f, 1e-4f);

    for (float seconds : {0.0f, 0.3125f, 0.5f}) {
        light->Update(seconds);
    }
    ASSERT_EQ(light->GetState(), 5u);
    light->SetShown(true);
    light->Update(0.0f);
    // 1.2 units along the facing turned by 20 degrees, 2.0 up.
    const float angle = 20.0f * 3.14159265f / 180.0f;
    at = PlacementFromOwner();
    EXPECT_NEAR(at.x, 1.2f * std::sin(angle), 1e-4f);
    EXPECT_NEAR(at.y, 2.0f, 1e-4f);
    EXPECT_NEAR(at.z, 1.2f * std::cos(angle), 1e-4f);
    EXPECT_EQ(light->flags & FollowerLightComponent::kSnapNext, 0u) << "one snap only";

    light->SetActive(0, false);
    light->Update(0.0f);
    light->Update(1.0f);
    ASSERT_EQ(light->GetState(), 7u);
    const WorldPosition before = light->placement;
    const int placedBefore = calls.placeCount;
    Vector3 far = ownerAt.local;
    far.x += 1.0f;
    WorldPosition moved = ownerAt;
    moved.local = far;
    owner->SetWorldPosition(moved);
    light->Update(0.1f);
    EXPECT_EQ(light->placement.local.x, before.local.x) << "fading out, the companion stays where it is";
    EXPECT_EQ(calls.placeCount, placedBefore);
}

TEST_F(FollowerLightTest, SteeringSpeedFollowsDistanceOwnerSpeedAndTheBrake)
{
    RunToShown();
    light->SetShown(true);
    light->Update(0.0f);
    const WorldPosition target = light->target;
    struct Case {
        const char* what;
        float distance;
        float ownerSpeed;
        float perDistance;
        float startSpeed;
        float expectedSpeed;
        bool settles;
    };
    const Case cases[] = {
        {"speed grows with the distance", 0.5f, 0.0f, 2.0f, 0.0f, 1.0f, false},
        {"and with the owner's speed", 0.5f, 5.0f, 2.0f, 0.0f, 2.0f, false},
        {"never below the lowest speed", 0.12f, 0.0f, 2.0f, 0.0f, 0.3f, false},
        {"never above the limit", 8.0f, 0.0f, 2.0f, 0.0f, 10.0f, false},
        {"without a distance factor it brakes near the target", 0.5f, 0.0f, 0.0f, 2.0f, 2.0f - 0.1f * 2.0f / 0.5f, false},
        {"braking stops at the lowest speed", 0.5f, 0.0f, 0.0f, 0.31f, 0.3f, false},
        {"far away it accelerates", 1.5f, 1.0f, 0.0f, 0.0f, 0.1f * 1.5f + 0.1f * 1.0f * 0.2f, false},
        {"close enough it settles", 0.05f, 0.0f, 2.0f, 3.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        light->settings[FollowerLightComponent::kSpeedPerDistance] = c.perDistance;
        calls.ownerSpeed = c.ownerSpeed;
        light->speed = c.startSpeed;
        light->flags &= ~FollowerLightComponent::kSettled;
        light->placement = target;
        light->placement.local.x += c.distance;
        light->UpdatePlacement(0.1f);
        EXPECT_NEAR(light->speed, c.expectedSpeed, 1e-4f) << c.what;
        EXPECT_EQ((light->flags & FollowerLightComponent::kSettled) != 0, c.settles) << c.what;
        Vector3 left;
        WorldPosition::Difference(&left, light->placement, target);
        const float expectedLeft = c.settles ? c.distance : c.distance - std::min(c.expectedSpeed * 0.1f, c.distance);
        EXPECT_NEAR(left.Length(), expectedLeft, 1e-4f) << c.what;
    }

    // With no arrive radius a companion exactly at its point never settles and must not move.
    light->settings[FollowerLightComponent::kArriveRadius] = 0.0f;
    light->flags &= ~FollowerLightComponent::kSettled;
    light->placement = target;
    light->UpdatePlacement(0.1f);
    EXPECT_TRUE(std::isfinite(light->placement.local.x) && std::isfinite(light->placement.local.z));
    EXPECT_EQ(light->placement.local.x, target.local.x);
}

TEST_F(FollowerLightTest, ASettledCompanionStaysWhileTheOwnerStandsStillAndFollowsWhenItLeaves)
{
    RunToShown();
    for (int i = 0; i < 200 && (light->flags & FollowerLightComponent::kSettled) == 0; ++i) {
        light->Update(0.05f);
    }
    ASSERT_NE(light->flags & FollowerLightComponent::kSettled, 0u);
    const WorldPosition rest = light->placement;
    for (int i = 0; i < 10; ++i) {
        light->Update(0.1f);
    }
    EXPECT_EQ(light->placement.local.x, rest.local.x);
    EXPECT_EQ(light->placement.local.z, rest.local.z);

    // The owner steps 0.5 away: still within 1.5 units, so the companion stays.
    WorldPosition moved = ownerAt;
    moved.local.z += 0.5f;
    owner->SetWorldPosition(moved);
    light->Update(0.1f);
    EXPECT_EQ(light->placement.local.z, rest.local.z);
    EXPECT_NE(light->flags & FollowerLightComponent::kSettled, 0u);

    // Three units away it sets off.
    moved.local.z = ownerAt.local.z + 3.0f;
    owner->SetWorldPosition(moved);
    light->Update(0.1f);
    EXPECT_EQ(light->flags & FollowerLightComponent::kSettled, 0u);
    EXPECT_GT(light->placement.local.z, rest.local.z);
}

TEST_F(FollowerLightTest, TheEffectShowsWithTheLightLosesGroupZeroWithItAndStopsAtTheReset)
{
    RunToShown();
    EffectInstance effect;
    effect.AddRef();  // the light's reference; the test keeps the first
    light->effect = &effect;
    for (uint32_t condition : {0u, 2u, 3u}) {
        effect.SetVisibilityFlag(condition, true);
    }
    AttachedRenderModel* model = light->light;
    ASSERT_NE(model, nullptr);

    light->SetShown(false);
    EXPECT_FALSE(effect.IsShown());
    EXPECT_FALSE(model->GetVisibility());
    EXPECT_EQ(light->lightShown, 0);
    light->SetShown(true);
    EXPECT_TRUE(effect.IsShown());
    EXPECT_TRUE(model->GetVisibility());
    EXPECT_NE(light->flags & FollowerLightComponent::kSnapNext, 0u) << "shown again, the companion jumps to its place";

    light->SetActive(0, false);
    light->Update(0.0f);
    light->Update(1.0f);
    ASSERT_EQ(light->GetState(), 7u);
    EXPECT_TRUE(effect.IsGroupDisabled(0)) << "the effect's group 0 goes with the light";
    EXPECT_FALSE(effect.IsStopped());
    light->Update(2.0f);
    ASSERT_EQ(light->GetState(), 0u);
    EXPECT_TRUE(effect.IsStopped());
    EXPECT_EQ(light->effect, nullptr);
}

TEST_F(FollowerLightTest, PlayerSideCharactersGetOneThatStartsWhereTheyStand)
{
    constexpr uint32_t kPlayerSideRow = 21;
    constexpr uint32_t kOtherSideRow = 22;
    TableWriter characters(1);
    for (uint32_t row : {kPlayerSideRow, kOtherSideRow}) {
        std::vector<uint8_t> record = TableWriter::Record({0, row == kPlayerSideRow ? 1u : 2u, 0, 500, 2});
        record.resize(200, 0);
        characters.AddRow({row}, record);
    }
    Fill(26, characters);
    for (uint32_t row : {kPlayerSideRow, kOtherSideRow}) {
        EntityCreateInfo request;
        request.originId = (1u << 24) | row;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        Entity* character = manager->CreateEntityNow(request);
        ASSERT_NE(character, nullptr) << row;
        auto* made = character->Get<FollowerLightComponent>();
        if (row == kOtherSideRow) {
            EXPECT_EQ(made, nullptr) << "column 1 is not 1";
            continue;
        }
        ASSERT_NE(made, nullptr) << "column 1 is 1";
        EXPECT_EQ(made->GetEntity(), character);
        WorldPosition at;
        character->GetWorldPosition(&at);
        EXPECT_EQ(made->placement.sector, at.sector);
        EXPECT_EQ(made->placement.local.y, at.local.y);
        EXPECT_EQ(made->GetState(), 0u) << "off until switched on";
    }
}

TEST_F(FollowerLightTest, TheFrameStepRunsTheSequence)
{
    const FrameDelegate* step = FindFrameStep(FrameStep::kComponentType47ManagerStep);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->Target(), &manager->GetComponentManagers().FollowerLightComponentManager());
    light->SetActive(1, false);
    DeltaTimer timer;
    manager->GetComponentManagers().FollowerLightComponentManager().UpdatePass(timer);
    EXPECT_EQ(light->GetState(), 1u);
}

}  // namespace
