#include <gtest/gtest.h>

#include "entity/core/ComponentManagerSet.h"
#include "entity/core/FollowerLightComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/loop/FrameStepRegistry.h"

namespace {

using namespace entity_test;

class FollowerLightTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        EntityCreateInfo request = FreeRequest();
        owner = manager->CreateEntityNow(request);
        ASSERT_NE(owner, nullptr);
        light = static_cast<FollowerLightComponent*>(
            manager->GetComponentManagers().FollowerLightComponentManager().CreateComponent(owner->GetId()));
        ASSERT_NE(light, nullptr);
        light->SetEntity(owner);
    }

    Entity* owner = nullptr;
    FollowerLightComponent* light = nullptr;
};

TEST_F(FollowerLightTest, TheSequenceRunsItsTimesAndFadesTheLightInAndOut)
{
    light->SetActive(1, false);
    light->Update(0.0f);
    EXPECT_EQ(light->GetState(), 1u);
    ASSERT_GE(light->companionId, 0) << "the companion is made at once";
    EXPECT_NE(manager->FindEntity(static_cast<EntityId>(light->companionId)), nullptr);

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
    EXPECT_FLOAT_EQ(light->GetLightIntensity(), 0.0f);
    light->Update(0.15f);
    EXPECT_NEAR(light->GetLightIntensity(), 275.0f, 1e-3f);
    light->Update(0.15f);
    EXPECT_NEAR(light->GetLightIntensity(), 550.0f, 1e-3f) << "full 0.3 s into state 5";
    light->Update(1.0f);
    EXPECT_FLOAT_EQ(light->GetLightIntensity(), 550.0f) << "held at full";

    light->SetActive(0, false);
    for (const Step& step : {Step{0.0f, 6}, Step{0.875f, 6}, Step{0.125f, 7}}) {
        light->Update(step.seconds);
        EXPECT_EQ(light->GetState(), step.state) << "after " << step.seconds;
    }
    light->Update(0.15f);
    light->Update(0.15f);
    EXPECT_NEAR(light->GetLightIntensity(), 0.0f, 1e-3f) << "zero again 0.3 s into state 7";
    const int32_t companion = light->companionId;
    light->Update(1.625f);
    EXPECT_EQ(light->GetState(), 7u);
    light->Update(0.125f);
    EXPECT_EQ(light->GetState(), 0u) << "2.0 s into state 7";
    EXPECT_EQ(light->companionId, -1);
    RunUpdate();
    EXPECT_EQ(manager->FindEntity(static_cast<EntityId>(companion)), nullptr) << "the companion is destroyed";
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

    light->SetActive(1, false);
    EXPECT_EQ(light->GetState(), 1u) << "an unchanged value does nothing";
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
