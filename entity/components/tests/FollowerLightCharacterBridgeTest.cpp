#include "entity/components/FollowerLightCharacterBridge.h"

#include <gtest/gtest.h>

#include <vector>

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/FollowerLightComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "physics/CharacterProxy.h"

namespace {

using namespace entity_test;

class FollowerLightBridgeTest : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        EntityFixture::SetUp();
        declaring.declare = {10, 14};
        character = manager->CreateEntityNow(KindSixRequest());
        ASSERT_NE(character, nullptr);
        ASSERT_NE(character->GetCharacterComponent(), nullptr);
        body = ComponentAs<CharacterBodyComponent>(character->GetComponent(10));
        ASSERT_NE(body, nullptr);
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        if (proxy != nullptr) {
            proxy->Release();
        }
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }

    const FollowerLightCharacterCalls& bridge = FollowerLightCharacterBridge::Get();
    Entity* character = nullptr;
    CharacterBodyComponent* body = nullptr;
    CharacterProxy* proxy = nullptr;
};

TEST_F(FollowerLightBridgeTest, TheCallsReachTheCharacterAndItsBody)
{
    EXPECT_EQ(GetFollowerLightCharacterCalls(), &bridge) << "installed with the character classes";
    CharacterComponent* component = character->GetCharacterComponent();

    bridge.SetActionRestriction(*character, 19, true);
    EXPECT_TRUE(component->actionRestrictions.Test(19));
    bridge.SetActionRestriction(*character, 19, false);
    EXPECT_FALSE(component->actionRestrictions.Test(19));

    bridge.HoldDeceleration(*character, 1.5f);
    EXPECT_FLOAT_EQ(component->movement.decelerationTimeOverride, 1.5f);
    EXPECT_NE(component->movement.flags & MovementParameters::kDropDecelerationOverrideOnRelease, 0u);

    body->velocity = Vector3{3.0f, 0.0f, 4.0f};
    EXPECT_FLOAT_EQ(bridge.GetSpeed(*character), 5.0f);

    WorldPosition there;
    there.local = Vector3{1.0f, 2.0f, 3.0f};
    body->placedThisFrame = 0;
    bridge.PlaceBody(*character, there);
    EXPECT_EQ(body->targetPosition.local.y, 2.0f);
    EXPECT_EQ(body->placedThisFrame, 1) << "put there without movement";

    proxy = new CharacterProxy();
    bridge.BindCollisionBody(*character, proxy);
    EXPECT_EQ(body->GetCollisionBody(), proxy);
}

TEST_F(FollowerLightBridgeTest, AnEntityWithoutCharacterComponentsIsLeftAlone)
{
    declaring.declare = {};
    Entity* prop = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(prop, nullptr);
    bridge.PlayAction(*prop, FollowerLightComponent::kSwitchOnAction, 0.0f);
    bridge.SetActionRestriction(*prop, 19, true);
    bridge.HoldDeceleration(*prop, 1.5f);
    bridge.BindCollisionBody(*prop, nullptr);
    bridge.PlaceBody(*prop, WorldPosition{});
    EXPECT_EQ(bridge.GetSpeed(*prop), 0.0f);
}

TEST_F(FollowerLightBridgeTest, SwitchingTheLightOnRestrictsItsOwnerUntilItIsSwitchedOff)
{
    auto* light = static_cast<FollowerLightComponent*>(
        manager->GetComponentManagers().FollowerLightComponentManager().CreateComponent(character->GetId()));
    ASSERT_NE(light, nullptr);
    light->SetEntity(character);
    CharacterComponent* component = character->GetCharacterComponent();
    light->SetActive(1, false);
    EXPECT_TRUE(component->actionRestrictions.Test(FollowerLightComponent::kRestrictionBit));
    EXPECT_FLOAT_EQ(component->movement.decelerationTimeOverride, 1.5f);
    light->SetActive(0, false);
    EXPECT_FALSE(component->actionRestrictions.Test(FollowerLightComponent::kRestrictionBit));
}

}  // namespace
