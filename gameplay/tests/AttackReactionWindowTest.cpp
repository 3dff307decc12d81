#include "gameplay/AttackReactionWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "gameplay/AttackReactionContext.h"

namespace {

// A controlled character that can answer, an accessory that is equipped, and attack rows that
// accept it; the test changes what it needs and reads the calls back.
class TestReactionContext final : public AttackReactionContext {
public:
    bool HasAttachmentComponent() override { return hasAttachment; }
    bool HasCharacterComponent() override { return hasCharacter; }
    bool GetCurrentModuleActionKind(uint32_t* kind) override
    {
        *kind = 42;
        return hasModule;
    }
    bool CanStartBattleAction(uint32_t kind) override { return kind == 42 && canStart; }
    bool PlayerCanUseAction(uint32_t action, uint32_t a, uint32_t b) override { return action == 11 && a == 1 && b == 1; }
    uint32_t GetPlayerCurrentActionId() override { return currentAction; }
    uint32_t GetStoredActionId() override { return storedAction; }
    bool IsControllerBusy() override { return controllerBusy; }
    bool CharacterHasCondition(uint32_t condition) override { return conditions.count(condition) != 0; }
    uint32_t GetDifficultyLevel() override { return difficulty; }
    bool HasBlockingFlags() override { return blocking; }
    bool StageModeGrantsAccessory(uint32_t itemId) override { return itemId == 100506 && stageGrants; }
    bool IsItemEquipped(uint32_t itemId) override { return itemId == 100506 && equipped; }
    bool AttackRowAcceptsCharacter(uint32_t attackRow) override { return attackRow != kRefusingRow; }
    bool AttackRowHasNoReaction(uint32_t attackRow) override { return attackRow == kNoReactionRow; }
    bool AttackerExists(uint32_t attacker) override { return attacker != kGoneAttacker; }
    bool IsOnCharactersSide(uint32_t attacker) override { return allies.count(attacker) != 0; }
    bool IsAttackerStopping(uint32_t attacker) override { return stopping.count(attacker) != 0; }
    bool AcceptsHitKind(uint32_t hitKind, uint32_t) override { return hitKind == 1; }
    bool IsAttackRowFree(uint32_t) override { return rowFree; }
    void ApplyReactionState() override
    {
        ++applied;
        stateActive = true;
    }
    void RemoveReactionState() override
    {
        ++removed;
        stateActive = false;
    }
    bool IsReactionStateActive() override { return stateActive; }
    void SetSoundState(bool on) override { sound.push_back(on); }
    uint32_t GetCurrentAbilityAction() override { return ability; }
    bool GetCounterTargetPoint(uint32_t attackRow, uint32_t attacker, uint32_t kind, WorldPosition* out) override
    {
        counterAsked.push_back({attackRow, attacker, kind});
        out->local = {1.0f, 2.0f, 3.0f};
        return true;
    }

    static constexpr uint32_t kRefusingRow = 90;
    static constexpr uint32_t kNoReactionRow = 91;
    static constexpr uint32_t kGoneAttacker = 999;

    bool hasAttachment = true;
    bool hasCharacter = true;
    bool hasModule = true;
    bool canStart = true;
    uint32_t currentAction = 0;
    uint32_t storedAction = 0;
    bool controllerBusy = false;
    std::set<uint32_t> conditions;
    uint32_t difficulty = 1;
    bool blocking = false;
    bool stageGrants = false;
    bool equipped = true;
    std::set<uint32_t> allies;
    std::set<uint32_t> stopping;
    bool rowFree = true;
    int applied = 0;
    int removed = 0;
    bool stateActive = false;
    std::vector<bool> sound;
    uint32_t ability = 0;
    std::vector<std::array<uint32_t, 3>> counterAsked;
};

AttackRecord Attack(uint32_t attacker, uint32_t hitId, uint32_t row = 7)
{
    AttackRecord record;
    record.attacker = attacker;
    record.attackRow = row;
    record.hitKind = AttackRecord::kAlwaysQualifyingHitKind;
    record.hitId = hitId;
    record.linkedHitId = 0;
    record.lifetime = 1.0f;
    record.secondTiming = 0.0f;
    return record;
}

class AttackReactionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttackReactionWindow::SetContext(&context);
        window.Update(0.0f);
        ASSERT_NE(window.GetFlags() & AttackReactionWindow::kEnabled, 0u);
    }
    void TearDown() override { AttackReactionWindow::SetContext(nullptr); }

    uint32_t ActiveRecords() const
    {
        uint32_t count = 0;
        for (uint32_t i = 0; i < AttackReactionWindow::kRingSize; ++i)
            count += window.RecordAt(i).IsActive() ? 1 : 0;
        return count;
    }

    TestReactionContext context;
    AttackReactionWindow window;
};

}  // namespace

TEST_F(AttackReactionWindowTest, OneAttackReportedTwiceInAFrameFillsOneRecord)
{
    window.RegisterAttack(Attack(5, 100));
    window.RegisterAttack(Attack(5, 100));
    AttackRecord linked = Attack(5, 101);
    linked.linkedHitId = 100;
    window.RegisterAttack(linked);
    EXPECT_EQ(ActiveRecords(), 1u);
    EXPECT_EQ(window.GetOpenCount(), 1u);
    EXPECT_EQ(context.applied, 1);
    EXPECT_EQ(context.sound, std::vector<bool>({true}));
    ASSERT_NE(window.GetWindowRecord(), nullptr);
    EXPECT_EQ(window.GetWindowRecord()->attacker, 5u);
}

TEST_F(AttackReactionWindowTest, TheSeventeenthAttackOverwritesTheOldest)
{
    for (uint32_t attacker = 1; attacker <= 17; ++attacker)
        window.RegisterAttack(Attack(attacker, 100 + attacker, attacker));
    EXPECT_EQ(ActiveRecords(), 16u);
    std::set<uint32_t> held;
    for (uint32_t i = 0; i < AttackReactionWindow::kRingSize; ++i)
        held.insert(window.RecordAt(i).attacker);
    EXPECT_EQ(held.count(1), 0u);
    EXPECT_EQ(held.count(2), 1u);
    EXPECT_EQ(held.count(17), 1u);
    EXPECT_EQ(window.RecordAt(window.GetRingIndex()).attacker, 17u);
    // The window opened on the first attack only.
    EXPECT_EQ(window.GetOpenCount(), 1u);
}

TEST_F(AttackReactionWindowTest, AttacksThatAreNotRecorded)
{
    struct Case {
        const char* name;
        void (*set)(TestReactionContext&);
        AttackRecord record;
    };
    const Case cases[] = {
        {"accessory neither equipped nor granted", [](TestReactionContext& c) { c.equipped = false; }, Attack(5, 1)},
        {"hardest difficulty", [](TestReactionContext& c) { c.difficulty = 3; }, Attack(5, 1)},
        {"controller blocks", [](TestReactionContext& c) { c.blocking = true; }, Attack(5, 1)},
        {"attacker of the player's side", [](TestReactionContext& c) { c.allies = {5}; }, Attack(5, 1)},
        {"no-reaction row", [](TestReactionContext&) {}, Attack(5, 1, TestReactionContext::kNoReactionRow)},
        {"row refuses the character", [](TestReactionContext&) {}, Attack(5, 1, TestReactionContext::kRefusingRow)},
        {"character busy in action 236",
         [](TestReactionContext& c) {
             c.storedAction = 236;
             c.controllerBusy = true;
         },
         Attack(5, 1)},
        {"condition 8 during an action",
         [](TestReactionContext& c) {
             c.conditions = {8};
             c.currentAction = 12;
         },
         Attack(5, 1)},
        {"cannot answer and nothing similar", [](TestReactionContext& c) { c.canStart = false; }, Attack(5, 1)},
    };
    for (const Case& c : cases) {
        context = TestReactionContext();
        window = AttackReactionWindow();
        c.set(context);
        window.Update(0.0f);
        window.RegisterAttack(c.record);
        EXPECT_EQ(ActiveRecords(), 0u) << c.name;
        EXPECT_EQ(window.GetOpenCount(), 0u) << c.name;
    }
}

TEST_F(AttackReactionWindowTest, TheStageModeGrantsTheAccessory)
{
    context.equipped = false;
    context.stageGrants = true;
    window.Update(0.0f);
    window.RegisterAttack(Attack(5, 1));
    EXPECT_EQ(ActiveRecords(), 1u);
}

TEST_F(AttackReactionWindowTest, AnAttackerOfThePlayersSideThatIsGoneIsNoLongerTheSide)
{
    context.allies = {TestReactionContext::kGoneAttacker};
    window.RegisterAttack(Attack(TestReactionContext::kGoneAttacker, 1));
    EXPECT_EQ(ActiveRecords(), 1u);
}

TEST_F(AttackReactionWindowTest, SimilarAttacks)
{
    struct Case {
        bool heldSecondary, heldTimed;
        float heldFirst, heldSecond;
        bool newSecondary, newTimed;
        float newFirst, newSecond;
        bool similar;
    };
    const Case cases[] = {
        {false, false, 0.0f, 0.50f, false, false, 0.0f, 0.58f, true},
        {false, false, 0.0f, 0.50f, false, false, 0.0f, 0.59f, false},
        {false, true, 0.30f, 9.0f, false, true, 0.38f, 0.0f, true},
        {false, false, 0.30f, 9.0f, false, true, 0.30f, 0.0f, false},  // timed needs a timed record
        {false, false, 0.0f, 9.0f, true, false, 0.0f, 0.0f, true},     // secondary: attacker and row suffice
        {true, false, 0.0f, 0.5f, false, false, 0.0f, 0.5f, false},    // secondary records never match
    };
    for (const Case& c : cases) {
        window = AttackReactionWindow();
        window.Update(0.0f);
        AttackRecord held = Attack(5, 1);
        held.secondary = c.heldSecondary;
        held.timed = c.heldTimed;
        held.firstTiming = c.heldFirst;
        held.secondTiming = c.heldSecond;
        window.RegisterAttack(held);
        ASSERT_EQ(ActiveRecords(), 1u);
        AttackRecord next = Attack(5, 2);
        next.secondary = c.newSecondary;
        next.timed = c.newTimed;
        next.firstTiming = c.newFirst;
        next.secondTiming = c.newSecond;
        EXPECT_EQ(window.FindSimilar(next) != nullptr, c.similar) << c.newFirst << " " << c.newSecond;
    }
}

TEST_F(AttackReactionWindowTest, ASimilarAttackIsRecordedButOpensNothing)
{
    window.RegisterAttack(Attack(5, 1));
    window.End();
    context.canStart = false;
    window.RegisterAttack(Attack(5, 2));
    EXPECT_EQ(ActiveRecords(), 2u);
    EXPECT_EQ(window.GetOpenCount(), 1u);
}

TEST_F(AttackReactionWindowTest, AWindowThatCannotBeAnsweredEndsOnItsFirstFrame)
{
    window.RegisterAttack(Attack(5, 1));
    ASSERT_NE(window.GetFlags() & AttackReactionWindow::kOpen, 0u);
    context.canStart = false;
    window.Update(0.016f);
    EXPECT_EQ(window.GetFlags() & AttackReactionWindow::kOpen, 0u);
    EXPECT_EQ(context.removed, 1);
    EXPECT_EQ(window.GetWindowRecord(), nullptr);
}

TEST_F(AttackReactionWindowTest, TheWindowClosesWithItsStateOrItsAttacker)
{
    window.RegisterAttack(Attack(5, 1));
    window.Update(0.016f);
    EXPECT_NE(window.GetFlags() & AttackReactionWindow::kOpen, 0u);
    EXPECT_FLOAT_EQ(window.GetOpenTime(), 0.016f);
    context.stateActive = false;
    window.Update(0.016f);
    EXPECT_EQ(window.GetFlags() & AttackReactionWindow::kOpen, 0u);
    EXPECT_EQ(context.removed, 0);
    EXPECT_EQ(window.GetOpenTime(), 0.0f);

    window.RegisterAttack(Attack(6, 1));
    ASSERT_NE(window.GetFlags() & AttackReactionWindow::kOpen, 0u);
    context.stopping = {6};
    window.Update(0.016f);
    EXPECT_EQ(window.GetFlags() & AttackReactionWindow::kOpen, 0u);
    EXPECT_EQ(context.removed, 1);
}

TEST_F(AttackReactionWindowTest, RecordsAgeAfterTheirFirstFrame)
{
    AttackRecord record = Attack(5, 1);
    record.timed = 1;
    window.RegisterAttack(record);
    window.Update(0.25f);
    const AttackRecord& held = window.RecordAt(window.GetRingIndex());
    EXPECT_EQ(held.elapsed, 0.0f);
    window.Update(0.25f);
    EXPECT_FLOAT_EQ(held.elapsed, 0.25f);
    EXPECT_FLOAT_EQ(held.firstTiming, 0.25f);
    EXPECT_FLOAT_EQ(held.secondTiming, 0.25f);
    for (int i = 0; i < 3; ++i)
        window.Update(0.25f);
    EXPECT_FALSE(held.IsActive());
}

TEST_F(AttackReactionWindowTest, TheReactionInputAsksForAMoveTowardTheCounterPoint)
{
    ReactionMoveRequest request;
    window.HandlePresses(true, false, &request);
    EXPECT_EQ(request.flags, 0u);  // no window open

    window.RegisterAttack(Attack(5, 1, 33));
    window.HandlePresses(false, true, &request);
    EXPECT_EQ(request.flags, 0u);  // the alternative press needs ability 261
    window.HandlePresses(true, false, &request);
    EXPECT_EQ(request.flags, 1u);
    EXPECT_FLOAT_EQ(request.value, 0.01f);
    EXPECT_FLOAT_EQ(request.point.local.z, 3.0f);
    context.ability = 261;
    window.HandlePresses(false, true, &request);
    ASSERT_EQ(context.counterAsked.size(), 2u);
    EXPECT_EQ(context.counterAsked[0], (std::array<uint32_t, 3>{33, 5, 11}));
    EXPECT_EQ(context.counterAsked[1], (std::array<uint32_t, 3>{33, 5, 261}));
}
