#include "platform/input/InputActionManager.h"
#include "platform/input/InputActionState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives an InputActionState frame by frame with pad buttons, sticks, triggers and keys.
class InputActionStateTest : public ::testing::Test {
protected:
    void SetUp() override { state = std::make_unique<InputActionState>(); }

    void BindPad(uint32_t action, uint32_t source) { state->Action(action).bindings[0].source = source; }
    void BindKey(uint32_t action, uint32_t source, uint32_t slot = 1) { state->Action(action).bindings[slot].source = source; }

    // One frame of `ms` with the pad buttons `held` (edges against the last frame).
    void Frame(uint32_t ms, uint32_t held)
    {
        snapshot.pad.pressed = held & ~snapshot.pad.held;
        snapshot.pad.released = snapshot.pad.held & ~held;
        snapshot.pad.held = held;
        Step(ms);
    }
    void Step(uint32_t ms)
    {
        now += ms;
        state->Update(snapshot, now, ms);
        for (uint32_t& key : snapshot.keyboard.keys)
            key &= kKeyHeld;
    }
    void SetKey(uint32_t code, bool down)
    {
        uint32_t& key = snapshot.keyboard.keys[code];
        key = down ? ((key & kKeyHeld) ? kKeyHeld : kKeyHeld | kKeyPressed) : ((key & kKeyHeld) ? kKeyReleased : 0);
    }

    std::unique_ptr<InputActionState> state;
    RawInputSnapshot snapshot;
    uint32_t now = 10000;
};

TEST_F(InputActionStateTest, ChordNeedsBothButtonsWithinAHundredMilliseconds)
{
    BindPad(100, 38);  // chord 1: south and west
    BindPad(101, 14);
    BindPad(102, 15);
    Frame(16, kPadSouth);
    EXPECT_TRUE(state->IsPressed(101));
    Frame(16, kPadSouth);
    Frame(16, kPadSouth | kPadWest);  // 32 ms later
    EXPECT_TRUE(state->IsPressed(100));
    EXPECT_FALSE(state->IsHeld(101));
    EXPECT_FALSE(state->IsHeld(102));
    Frame(16, kPadSouth | kPadWest);
    EXPECT_TRUE(state->IsHeld(100));
    EXPECT_FALSE(state->IsPressed(100));
    EXPECT_FALSE(state->IsHeld(101));
    Frame(16, kPadSouth);
    EXPECT_FALSE(state->IsHeld(100));
    EXPECT_TRUE(state->IsHeld(101));

    // 150 ms apart: no chord.
    Frame(16, 0);
    Frame(16, kPadSouth);
    Frame(150, kPadSouth | kPadWest);
    EXPECT_FALSE(state->IsHeld(100));
    EXPECT_TRUE(state->IsHeld(101));
    EXPECT_TRUE(state->IsPressed(102));
}

TEST_F(InputActionStateTest, TapAndLongPressShareAButton)
{
    BindPad(100, 14);
    BindPad(101, 14 | kBindingLongPress);
    state->rebindRequest = 1;
    Frame(16, kPadSouth);
    EXPECT_NE(state->Action(100).bindings[0].source & kBindingTap, 0u);
    EXPECT_FALSE(state->IsPressed(100));
    for (int i = 0; i < 18; ++i)  // about 300 ms held
        Frame(16, kPadSouth);
    EXPECT_FALSE(state->IsPressed(100));
    EXPECT_FALSE(state->IsHeld(101));
    Frame(16, 0);
    EXPECT_TRUE(state->IsPressed(100));
    EXPECT_EQ(state->GetAnalogValue(100), 100);
    EXPECT_FALSE(state->IsPressed(101));

    // Held for 1200 ms: the long press fires on the first frame past 1000 ms, the tap never.
    Frame(16, 0);
    Frame(20, kPadSouth);
    int longPresses = 0;
    uint32_t firstAt = 0;
    for (uint32_t held = 20; held <= 1200; held += 20) {
        Frame(20, kPadSouth);
        if (state->IsPressed(101)) {
            ++longPresses;
            firstAt = held;
        }
        EXPECT_FALSE(state->IsPressed(100));
    }
    EXPECT_EQ(longPresses, 1);
    EXPECT_EQ(firstAt, 1000u);
    Frame(20, 0);
    EXPECT_FALSE(state->IsPressed(100));
}

TEST_F(InputActionStateTest, LayerVariantWinsOnlyWhenTheLayerCameFirst)
{
    BindPad(InputActionState::kLayerAction, 17);  // the left shoulder is the layer button
    BindPad(100, 25);                             // layer + north
    BindPad(101, 13);                             // north
    Frame(16, kPadLeftShoulder);
    Frame(16, kPadLeftShoulder | kPadNorth);
    EXPECT_TRUE(state->IsPressed(100));
    EXPECT_FALSE(state->IsHeld(101));
    Frame(16, 0);

    Frame(16, kPadNorth);
    EXPECT_TRUE(state->IsPressed(101));
    Frame(16, kPadNorth | kPadLeftShoulder);
    EXPECT_TRUE(state->IsHeld(101));
    EXPECT_FALSE(state->IsHeld(100));
    EXPECT_FALSE(state->IsPressed(100));
}

TEST_F(InputActionStateTest, SticksAndTriggersGiveValuesAndHolds)
{
    BindPad(100, 1);   // left stick up
    BindPad(101, 19);  // left trigger
    const struct {
        int8_t stickY;
        uint8_t trigger;
        uint8_t stickValue;
        bool stickHeld;
        uint8_t triggerValue;
        bool triggerHeld;
    } cases[] = {{60, 75, 60, true, 50, true}, {50, 50, 50, false, 0, false}, {-80, 100, 0, false, 100, true}};
    for (const auto& c : cases) {
        snapshot.pad.leftY = c.stickY;
        snapshot.pad.leftTrigger = c.trigger;
        Step(16);
        EXPECT_EQ(state->GetAnalogValue(100), c.stickValue) << int(c.stickY);
        EXPECT_EQ(state->IsHeld(100), c.stickHeld) << int(c.stickY);
        EXPECT_EQ(state->GetAnalogValue(101), c.triggerValue) << int(c.trigger);
        EXPECT_EQ(state->IsHeld(101), c.triggerHeld) << int(c.trigger);
    }
}

TEST_F(InputActionStateTest, HeldActionRepeatsEveryHundredMillisecondsAfterHalfASecond)
{
    BindKey(100, 'K');
    SetKey('K', true);
    Step(10);
    std::vector<uint32_t> pulses;
    uint32_t longHeldFrom = 0;
    for (uint32_t held = 10; held <= 2600; held += 10) {
        Step(10);
        if (state->IsRepeated(100))
            pulses.push_back(held);
        if (longHeldFrom == 0 && state->IsActionLongHeld(100))
            longHeldFrom = held;
    }
    ASSERT_GE(pulses.size(), 3u);
    EXPECT_EQ(pulses[0], 500u);
    EXPECT_EQ(pulses[1], 600u);
    EXPECT_EQ(pulses[2], 700u);
    EXPECT_EQ(longHeldFrom, 2500u);
}

TEST_F(InputActionStateTest, ModifiedKeyBindingsTakeOverThePlainOnes)
{
    BindKey(100, 'K');
    BindKey(101, 'K' | kBindingControl);
    BindKey(102, 'K' | kBindingAlt);
    SetKey(17, true);
    SetKey('K', true);
    Step(16);
    EXPECT_TRUE(state->IsPressed(101));
    EXPECT_FALSE(state->IsPressed(100));
    EXPECT_FALSE(state->IsPressed(102));

    // Ctrl+Alt+K: neither single-modifier binding.
    SetKey('K', false);
    Step(16);
    SetKey(18, true);
    SetKey('K', true);
    Step(16);
    EXPECT_FALSE(state->IsHeld(101));
    EXPECT_FALSE(state->IsHeld(102));
    EXPECT_FALSE(state->IsHeld(100));
}

TEST_F(InputActionStateTest, MouseButtonsAreKeySources)
{
    BindKey(100, kSourceMouseRight, 2);
    snapshot.mouse.held = kMouseButtonRight;
    snapshot.mouse.pressed = kMouseButtonRight;
    Step(16);
    EXPECT_TRUE(state->IsPressed(100));
    snapshot.mouse.held = snapshot.mouse.pressed = 0;
    Step(16);
    EXPECT_FALSE(state->IsHeld(100));
    EXPECT_EQ(state->Action(100).bindings[2].released, 1);
}

TEST_F(InputActionStateTest, ConsumingAnActionClearsEveryActionOnItsButton)
{
    BindPad(100, 14);
    BindPad(101, 14);
    BindPad(102, 13);
    Frame(16, kPadSouth | kPadNorth);
    ASSERT_TRUE(state->IsPressed(101));
    state->ConsumeAction(100);
    EXPECT_FALSE(state->IsPressed(100));
    EXPECT_FALSE(state->IsPressed(101));
    EXPECT_TRUE(state->IsPressed(102));
    // The raw question still sees the button.
    EXPECT_TRUE(state->IsActionActiveRaw(101));
    state->ConsumeAll();
    EXPECT_FALSE(state->IsPressed(102));
}

TEST_F(InputActionStateTest, MouseDeltaIsScaledByTheFrameTime)
{
    snapshot.mouse.dx = 40;
    snapshot.mouse.dy = 40;
    Step(16);
    EXPECT_EQ(state->GetMouseDeltaX(1.0 / 60.0), 600);
    EXPECT_EQ(state->GetMouseDeltaY(1.0 / 60.0), -600);
    EXPECT_EQ(state->GetMouseDeltaX(0.0), 0);
    EXPECT_TRUE(state->HasAnyRawInput());
    state->ClearRawInput();
    EXPECT_FALSE(state->HasAnyRawInput());
}

TEST_F(InputActionStateTest, DirectionsAndMergedActions)
{
    BindPad(44, 9);
    BindPad(21, 19);
    BindPad(19, 20);
    Frame(16, kPadUp);
    EXPECT_EQ(state->directionPressed[0], 1);
    EXPECT_TRUE(state->AnyDirectionPressed());
    snapshot.pad.rightTrigger = 100;
    Frame(16, kPadUp);
    EXPECT_TRUE(state->IsPressed(73));
    EXPECT_EQ(state->GetAnalogValue(73), 100);
    EXPECT_FALSE(state->IsHeld(72));
    state->ClearDirections();
    EXPECT_FALSE(state->AnyDirectionPressed());
    EXPECT_FALSE(state->IsHeld(44));
}

TEST_F(InputActionStateTest, SharedButtonsFollowTheOverlapTable)
{
    BindPad(100, 17);  // left shoulder
    BindPad(101, 39);  // chord: left shoulder and trigger
    BindPad(102, 63);  // d-pad up under the left shoulder
    BindPad(103, 14);
    BindPad(104, 26);
    EXPECT_TRUE(state->ActionsShareButton(100, 101));
    EXPECT_TRUE(state->ActionsShareButton(100, 102));
    EXPECT_TRUE(state->ActionsShareButton(103, 104));
    EXPECT_FALSE(state->ActionsShareButton(103, 100));
    EXPECT_TRUE(state->ActionsShareButton(103, 103));
}

TEST_F(InputActionStateTest, HeldWithChordsAsksForEveryMemberButton)
{
    BindPad(100, 38);  // south and west
    BindPad(101, 65);  // d-pad left under the left shoulder
    Frame(16, kPadSouth);
    Frame(200, kPadSouth | kPadWest);  // too late for the chord itself
    EXPECT_FALSE(state->IsHeld(100));
    EXPECT_FALSE(state->IsActionHeldRaw(100));
    EXPECT_TRUE(state->IsActionHeldWithChords(100));
    Frame(16, kPadLeft);
    EXPECT_FALSE(state->IsActionHeldWithChords(101));
    Frame(16, kPadLeft | kPadLeftShoulder);
    EXPECT_TRUE(state->IsActionHeldWithChords(101));
}

TEST_F(InputActionStateTest, DisabledActionsReadNothing)
{
    BindPad(100, 14);
    state->enabled[100] = 0;
    Frame(16, kPadSouth);
    EXPECT_FALSE(state->IsHeld(100));
    EXPECT_TRUE(state->IsActionHeldRaw(100));
}

TEST(InputActionManagerTest, InitializeKeepsConfirmOnTheSouthButton)
{
    ASSERT_NE(InputActionManager::Create(), nullptr);
    EXPECT_EQ(InputActionManager::Create(), nullptr);
    InputActionManager* manager = InputActionManager::Get();
    EXPECT_EQ(manager->contextMask, 21u);
    EXPECT_EQ(manager->iconSet, 1);
    manager->state.Action(1).bindings[0].source = 16;
    manager->state.Action(2).bindings[0].source = 14;
    RawInputSnapshot snapshot;
    snapshot.pad.held = snapshot.pad.pressed = kPadSouth;
    manager->Update(snapshot, 100, 16);
    EXPECT_FALSE(manager->state.IsPressed(2));  // not enabled yet
    manager->Initialize();
    EXPECT_EQ(manager->state.Action(1).bindings[0].source, 14u);
    EXPECT_EQ(manager->state.Action(2).bindings[0].source, 16u);
    manager->Update(snapshot, 116, 16);
    EXPECT_TRUE(manager->state.IsPressed(1));
    InputActionManager::Destroy();
    EXPECT_EQ(InputActionManager::Get(), nullptr);
}

}  // namespace
