#include "physics/CollisionBody.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/ShapeDescs.h"
#include "physics/tests/StartedPhysicsWorlds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the body hears; answers the layer hook with `answer`.
class RecordingBody final : public CollisionBody {
public:
    RecordingBody() : CollisionBody(2) {}
    bool OnActivationLayerChanged(uint32_t layer, bool enabled) override
    {
        heard.push_back(static_cast<int>(layer) * 2 + (enabled ? 1 : 0));
        return answer;
    }
    void OnAlwaysActiveChanged(bool alwaysActive) override { heard.push_back(alwaysActive ? 1000 : 999); }
    bool Exists() const override { return exists; }

    std::vector<int> heard;
    bool answer = true;
    bool exists = true;
};

TEST(CollisionBodyTest, LayerSwitchesAnswerWithTheHook)
{
    RecordingBody body;
    EXPECT_TRUE(body.SetLayerEnabled(3, false));
    body.answer = false;
    EXPECT_FALSE(body.SetLayerEnabled(5, false));
    EXPECT_EQ(body.GetDisabledLayers(), (1u << 3) | (1u << 5));
    EXPECT_EQ(body.heard, (std::vector<int>{6, 10}));
    EXPECT_FALSE(body.IsWantedInSimulation());
    body.SetActivationFlags(CollisionBody::kAlwaysActive);
    EXPECT_TRUE(body.IsWantedInSimulation());
    // A layer past 18 is a programming error that stops the program before anything changes.
    EXPECT_DEATH(body.SetLayerEnabled(19, false), "collision layer 19 is out of range");
    EXPECT_FALSE(body.IsLayerEnabled(19));
    EXPECT_EQ(body.GetDisabledLayers(), (1u << 3) | (1u << 5));
}

TEST(CollisionBodyTest, CopiedLayersAreHeardInOrderThenTheAlwaysActiveBit)
{
    RecordingBody source;
    source.SetLayerEnabled(0, false);
    source.SetLayerEnabled(18, false);
    source.SetActivationFlags(CollisionBody::kAlwaysActive | CollisionBody::kInSimulation);
    RecordingBody target;
    target.SetActivationFlags(CollisionBody::kDetachedFromOwner);
    CollisionBody::CopyActivationLayers(target, source);
    EXPECT_EQ(target.GetDisabledLayers(), source.GetDisabledLayers());
    // The always-active bit comes over; the target's other bits stay its own.
    EXPECT_EQ(target.GetActivationFlags(), CollisionBody::kAlwaysActive | CollisionBody::kDetachedFromOwner);
    std::vector<int> expected;
    for (int layer = 0; layer < 19; ++layer)
        expected.push_back(layer * 2 + ((layer == 0 || layer == 18) ? 0 : 1));
    expected.push_back(1000);
    EXPECT_EQ(target.heard, expected);
}

class CollisionBodyActivationTest : public StartedPhysicsWorlds {
protected:
    void SetUp() override
    {
        StartedPhysicsWorlds::SetUp();
        if (HasFatalFailure())
            return;
        bodies = system->CreateBodyInterface();
        ASSERT_NE(bodies, nullptr);
        object.SetBodyInterface(bodies);
        BodyShapeDesc box;
        box.kind = BodyShapeDesc::kBox;
        box.motionKind = 1;
        box.mass = 100.0f;
        box.enabled = 1;
        box.params.box.halfExtents[0] = box.params.box.halfExtents[1] = box.params.box.halfExtents[2] = 0.5f;
        ASSERT_TRUE(bodies->AddBody(object.GetBodyKey(), CollisionFilter{}, box));
        object.SetActivationFlags(CollisionBody::kInSimulation);
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->ReleaseBodyInterface(&bodies);
        StartedPhysicsWorlds::TearDown();
    }
    uint8_t InWorld()
    {
        uint8_t in = 9;
        bodies->IsInWorld(object.GetBodyKey(), &in);
        return in;
    }

    PhysicsBodyInterface* bodies = nullptr;
    RecordingBody object;
};

TEST_F(CollisionBodyActivationTest, TheDistanceLayerTakesTheBodyOutAndBack)
{
    object.SetLayerEnabled(18, false);
    object.UpdateActivation();
    EXPECT_EQ(InWorld(), 0);
    EXPECT_EQ(object.GetActivationFlags() & CollisionBody::kInSimulation, 0u);
    object.UpdateActivation();  // nothing differs: no call, still out
    EXPECT_EQ(InWorld(), 0);
    object.SetLayerEnabled(18, true);
    object.UpdateActivation();
    EXPECT_EQ(InWorld(), 1);
    EXPECT_NE(object.GetActivationFlags() & CollisionBody::kInSimulation, 0u);
}

TEST_F(CollisionBodyActivationTest, AnAlwaysActiveBodyStaysWhateverItsLayers)
{
    object.SetActivationFlags(CollisionBody::kInSimulation | CollisionBody::kAlwaysActive);
    for (uint32_t layer : {0u, 3u, 18u})
        object.SetLayerEnabled(layer, false);
    object.UpdateActivation();
    EXPECT_EQ(InWorld(), 1);
    EXPECT_NE(object.GetActivationFlags() & CollisionBody::kInSimulation, 0u);
}

TEST_F(CollisionBodyActivationTest, ABodyThatDoesNotExistIsNotCurrent)
{
    // Wanted and marked in the simulation, but not existing: the add is asked again (and the
    // interface answers that it is in the world already).
    object.exists = false;
    object.UpdateActivation();
    EXPECT_EQ(InWorld(), 1);
    object.SetLayerEnabled(4, false);
    object.UpdateActivation();  // not current and not wanted: no call
    EXPECT_EQ(InWorld(), 1);
    EXPECT_EQ(object.GetActivationFlags() & CollisionBody::kInSimulation, 0u);
}

}  // namespace
