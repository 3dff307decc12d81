#include "gameplay/AimSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "game/services/tests/QuietTargetPointSources.h"
#include "game/world/WorldObject.h"
#include "gameplay/AimSelectorWorld.h"
#include "gameplay/CameraManager.h"

namespace {

constexpr uint32_t kMain = 5;
constexpr uint32_t kOther = 6;

class TestAimWorld final : public AimSelectorWorld {
public:
    bool IsUiRunning() override { return true; }
    void GetMoveStick(int32_t* x, int32_t* y) override
    {
        *x = stickX;
        *y = stickY;
    }
    bool GetPointer(float* x, float* y) override
    {
        *x = pointerX;
        *y = pointerY;
        return pointerActive;
    }
    bool IsAlternativeMode() override { return false; }
    TargetPoint* GetFirstTargetPoint(uint32_t entity) override
    {
        auto found = points.find(entity);
        return found != points.end() ? found->second : nullptr;
    }
    bool GetLocatorPosition(uint32_t, uint32_t, WorldPosition*) override { return false; }
    bool GetEntityPosition(uint32_t entity, WorldPosition* out) override
    {
        auto found = positions.find(entity);
        if (found == positions.end())
            return false;
        out->local = found->second;
        return true;
    }
    float GetModelRadius(uint32_t) override { return 0.5f; }
    bool GetControlledPosition(WorldPosition* out) override
    {
        out->local = controlled;
        return true;
    }

    int32_t stickX = 0;
    int32_t stickY = 0;
    float pointerX = 0.0f;
    float pointerY = 0.0f;
    bool pointerActive = false;
    std::map<uint32_t, TargetPoint*> points;
    std::map<uint32_t, Vector3> positions;
    Vector3 controlled{0.0f, 0.0f, 5.0f};
};

// Camera 0 at the origin looking along +Z over a 1920 x 1080 viewport; the main target straight
// ahead 20 units away and a little to the right.
class AimSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sources.allActive = true;
        g_targetPointSources = &sources;
        g_targetPointManager = CreateWorldObject<TargetPointManager>();
        g_cameraManager = CreateWorldObject<CameraManager>();
        g_cameraManager->SetCameraInUse(0, true);
        Camera& camera = *g_cameraManager->FindCamera(0);
        camera.look.target.local = {0.0f, 0.0f, 10.0f};
        camera.viewport = {0.0f, 0.0f, 1920.0f, 1080.0f};
        camera.hasView = true;
        AimSelector::SetWorld(&world);
        mainPoint = g_targetPointManager->Create();
        mainPoint->SetKind(TargetPoint::kFixed);
        mainPoint->SetEntity(kMain);
        PlaceMain({2.0f, 0.0f, 20.0f});
        world.points[kMain] = mainPoint;
        selector = std::make_unique<AimSelector>();
    }
    void TearDown() override
    {
        selector.reset();
        mainPoint->Release();
        AimSelector::SetWorld(nullptr);
        DestroyWorldObject(g_cameraManager);
        DestroyWorldObject(g_targetPointManager);
        g_targetPointSources = nullptr;
    }
    void PlaceMain(const Vector3& at)
    {
        WorldPosition position;
        position.local = at;
        mainPoint->SetWorldPosition(position);
        world.positions[kMain] = at;
    }
    void Run(float seconds, float step = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < seconds - 1e-6f; t += step)
            selector->UpdateSeconds(step);
    }
    void StartWithMain()
    {
        selector->SetMainTarget(kMain);
        selector->RequestStart();
        selector->UpdateSeconds(1.0f / 60.0f);
    }
    float PixelsToMain() const
    {
        const AimTargetEntry& main = selector->GetMainEntry();
        return std::hypot((selector->GetCursorX() - main.screenX) * 1920.0f, (selector->GetCursorY() - main.screenY) * 1080.0f);
    }

    QuietTargetPointSources sources;
    TestAimWorld world;
    TargetPoint* mainPoint = nullptr;
    std::unique_ptr<AimSelector> selector;
};

}  // namespace

TEST_F(AimSelectorTest, StartCentresTheCursorAndFadesTheOffsetIn)
{
    EXPECT_EQ(selector->GetFlags(), 0xA28u);
    StartWithMain();
    EXPECT_NE(selector->GetFlags() & AimSelector::kActive, 0u);
    EXPECT_FLOAT_EQ(selector->GetCursorX(), 0.5f);
    EXPECT_EQ(selector->GetOffsetCamera(), g_cameraManager->FindCamera(0));
    EXPECT_GT(selector->GetMainEntry().screenX, 0.5f);
    EXPECT_NEAR(selector->GetMainEntry().screenY, 0.5f, 1e-5f);
    EXPECT_GT(selector->GetMainEntry().radius, 0.0f);
    Run(2.0f);
    EXPECT_FLOAT_EQ(selector->GetFade(), 1.0f);
}

TEST_F(AimSelectorTest, TheOffsetStaysOnTheCameraUntilTheFadeReachesZero)
{
    StartWithMain();
    Run(2.0f);
    selector->RequestStop();
    Run(1.9f);
    EXPECT_EQ(selector->GetOffsetCamera(), g_cameraManager->FindCamera(0));
    EXPECT_TRUE(g_cameraManager->FindCamera(0)->HasModifier(&selector->GetCameraOffset()));
    Run(0.2f);
    EXPECT_EQ(selector->GetFade(), 0.0f);
    EXPECT_EQ(selector->GetOffsetCamera(), nullptr);
    EXPECT_FALSE(g_cameraManager->FindCamera(0)->HasModifier(&selector->GetCameraOffset()));
}

TEST_F(AimSelectorTest, TheCursorIsHeldOnTheCircleOfRadiusOneHalf)
{
    selector->SetSnapping(false);
    StartWithMain();
    world.stickX = 100;
    world.stickY = 100;
    Run(3.0f);
    const float dx = selector->GetCursorX() - 0.5f;
    const float dy = selector->GetCursorY() - 0.5f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.5f, 1e-5f);
    EXPECT_GT(dx, 0.0f);
    EXPECT_LT(dy, 0.0f);
}

TEST_F(AimSelectorTest, ASelectionNeedsTheStickPushedPastThreshold)
{
    StartWithMain();
    const float targetX = selector->GetMainEntry().screenX;
    // At rest within the select radius: no selection.
    selector->SetCursor(targetX - 0.004f, 0.5f);
    Run(0.2f);
    EXPECT_EQ(selector->GetFlags() & AimSelector::kSelected, 0u);
    // Pushed gently (30): still none.
    selector->SetCursor(0.5f, 0.5f);
    world.stickX = 30;
    Run(1.0f);
    EXPECT_EQ(selector->GetFlags() & AimSelector::kSelected, 0u);
    // Driven past it with an axis above 30: selected.
    selector->SetCursor(0.5f, 0.5f);
    world.stickX = 100;
    for (int i = 0; i < 600 && (selector->GetFlags() & AimSelector::kSelected) == 0; ++i)
        selector->UpdateSeconds(1.0f / 60.0f);
    ASSERT_NE(selector->GetFlags() & AimSelector::kSelected, 0u);
    // Released: the cursor is pulled onto the target and then sits on it, following it.
    world.stickX = 0;
    Run(3.0f);
    EXPECT_NE(selector->GetFlags() & AimSelector::kReached, 0u);
    EXPECT_EQ(PixelsToMain(), 0.0f);
    PlaceMain({2.5f, 0.2f, 20.0f});
    Run(0.1f);
    EXPECT_EQ(PixelsToMain(), 0.0f);
    // The stick pushed again leaves the target.
    world.stickX = -100;
    Run(0.3f);
    EXPECT_EQ(selector->GetFlags() & AimSelector::kReached, 0u);
    EXPECT_GT(PixelsToMain(), 0.0f);
}

TEST_F(AimSelectorTest, ThePointerBeginsNoSelection)
{
    StartWithMain();
    const AimTargetEntry& main = selector->GetMainEntry();
    world.pointerActive = true;
    world.pointerX = main.screenX * 1920.0f;
    world.pointerY = main.screenY * 1080.0f;
    Run(0.5f);
    EXPECT_EQ(selector->GetFlags() & (AimSelector::kSelected | AimSelector::kSnapping), 0u);
    EXPECT_NE(selector->GetFlags() & AimSelector::kPointerMode, 0u);
    // Hovering it makes the main target the aim point.
    EXPECT_EQ(selector->GetAimPoint(), mainPoint);
    // The stick takes over again and snapping comes back.
    world.pointerActive = false;
    world.stickX = 100;
    selector->UpdateSeconds(1.0f / 60.0f);
    EXPECT_NE(selector->GetFlags() & AimSelector::kSnapping, 0u);
    EXPECT_EQ(selector->GetFlags() & AimSelector::kPointerMode, 0u);
}

TEST_F(AimSelectorTest, ARequestedIdSelectsTheMainTargetAtOnceAndIsConsumed)
{
    StartWithMain();
    selector->SetRequestedTarget(kOther);
    selector->UpdateSeconds(1.0f / 60.0f);
    EXPECT_EQ(selector->GetRequestedTarget(), 0u);
    EXPECT_EQ(selector->GetFlags() & AimSelector::kSelected, 0u);

    selector->SetRequestedTarget(kMain);
    selector->UpdateSeconds(1.0f / 60.0f);
    EXPECT_EQ(selector->GetRequestedTarget(), 0u);
    EXPECT_NE(selector->GetFlags() & AimSelector::kSelected, 0u);
    EXPECT_EQ(PixelsToMain(), 0.0f);
}

TEST_F(AimSelectorTest, WithoutTargetOrLockTheAimPointLiesBeyondTheCharacter)
{
    selector->RequestStart();
    selector->UpdateSeconds(1.0f / 60.0f);
    TargetPoint* aim = selector->GetAimPoint();
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim, selector->GetCursorPoint());
    WorldPosition at;
    ASSERT_TRUE(aim->GetWorldPosition(&at));
    EXPECT_NEAR(at.local.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.local.z, 305.0f, 1e-3f);
    // Locked on the main target, the aim point is the main target's.
    selector->SetMainTarget(kMain);
    selector->SetLocked(true);
    selector->UpdateSeconds(1.0f / 60.0f);
    EXPECT_EQ(selector->GetAimPoint(), mainPoint);
}

TEST_F(AimSelectorTest, ExtraTargets)
{
    selector->AddTarget(kOther);
    selector->AddTarget(kOther);
    ASSERT_EQ(selector->GetExtraEntries().size(), 1u);
    EXPECT_EQ(selector->GetExtraEntries().front().kind, AimTargetEntry::kKindLocator);
    EXPECT_EQ(selector->GetExtraEntries().front().locator, 1110u);
    ASSERT_NE(selector->GetExtraEntries().front().point, nullptr);
    const uint32_t before = g_targetPointManager->GetActiveCount();
    selector->ClearTargets();
    EXPECT_TRUE(selector->GetExtraEntries().empty());
    EXPECT_EQ(g_targetPointManager->GetActiveCount(), before - 1);
}

TEST_F(AimSelectorTest, TheOffsetSwingsTheTargetByUpToTwelveDegrees)
{
    CameraLook look;
    look.target.local = {0.0f, 0.0f, 10.0f};
    AimCameraOffset& offset = const_cast<AimCameraOffset&>(selector->GetCameraOffset());
    offset.weight = 1.0f;
    selector->SetCursor(1.0f, 0.5f);
    CameraLook swung = look;
    offset.Apply(swung);
    EXPECT_NEAR(std::fabs(swung.target.local.x), 10.0f * std::sin(12.0f * 0.017453292f), 1e-4f);
    EXPECT_NEAR(swung.target.local.y, 0.0f, 1e-5f);
    selector->SetCursor(0.5f, 0.0f);
    swung = look;
    offset.weight = 0.5f;
    offset.Apply(swung);
    EXPECT_NEAR(swung.target.local.y, 5.0f * std::sin(12.0f * 0.017453292f), 1e-4f);
    EXPECT_NEAR(swung.target.local.x, 0.0f, 1e-5f);
}
