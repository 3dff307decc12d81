#include <gtest/gtest.h>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterModeListener.h"
#include "entity/character/CharacterModelManagers.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/FadeComponent.h"

namespace {

using namespace character_model_test;

class RecordingModeListener final : public CharacterModeListener {
public:
    void OnModeChanged(uint32_t oldModeRow, uint32_t newModeRow) override
    {
        changes.push_back(std::to_string(oldModeRow) + ">" + std::to_string(newModeRow));
    }
    std::vector<std::string> changes;
};

class CharacterStatus : public CharacterModelFixture {
protected:
    CharacterStatusComponentManager& Statuses()
    {
        return *static_cast<CharacterStatusComponentManager*>(
            manager->GetComponentManager(g_componentTypeIndex<CharacterStatusComponent>));
    }
};

TEST_F(CharacterStatus, InitializedFromTheDefinitionRowAsAStateHandler)
{
    Entity* entity = Build(CharacterRequest(kDependentRow));
    ASSERT_NE(entity, nullptr);
    auto* status = entity->Get<CharacterStatusComponent>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetDefinitionId(), kDependentRow);
    EXPECT_EQ(status->characterKind, 7u);
    EXPECT_TRUE(status->IsLeaving()) << "kinds 7 and 8 are dependent bodies";
    EXPECT_EQ(status->GetModeIndex(), -1);
    CharacterStateComponent* states = Entity::GetCharacterStateComponent(entity);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states, entity->Get<CharacterStateComponent>());
    EXPECT_EQ(Entity::GetCharacterStateComponent(nullptr), nullptr);
    EXPECT_EQ(states->GetFirstHandler(), &status->GetHandler());
    EXPECT_NE(status->GetStatusRow(), nullptr);
    EXPECT_TRUE(side.controlFlags[37]) << "status row byte 21 is set";
    EXPECT_EQ(status->fadeInOnActivation, 0) << "kind 7 without the definition flag does not fade in";
    Entity* hostile = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(hostile, nullptr);
    EXPECT_EQ(hostile->Get<CharacterStatusComponent>()->fadeInOnActivation, 1) << "kind 2 fades in";
    const FadeChannel& channel = hostile->Get<FadeComponent>()->GetChannel(1);
    EXPECT_FLOAT_EQ(channel.current, 0.0f);
    EXPECT_FLOAT_EQ(channel.fade.duration, 0.25f);
    manager->DestroyEntityNow(entity);
}

TEST_F(CharacterStatus, ModesSwitchTheEngageRadii)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* status = entity->Get<CharacterStatusComponent>();
    auto* combat = entity->Get<CharacterCombatComponent>();
    RecordingModeListener listener;
    status->SetModeListener(&listener);
    status->SetMode(-1, false);
    EXPECT_TRUE(listener.changes.empty()) << "-1 on a fresh component is the current mode";

    const struct {
        const char* step;
        int32_t index;        // -2: by id
        uint32_t modeRowId;
        bool answer;
        int32_t expectedIndex;
        float radius, viewAngle, secondRadius;
        int32_t modeValue;
    } steps[] = {
        {"mode 0", 0, 0, true, 0, 30.0f, 45.0f, 40.0f, 4},
        {"by id B", -2, kModeB, true, 1, 50.0f, 60.0f, 60.0f, 5},
        {"an unlisted id", -2, 99, false, 1, 50.0f, 60.0f, 60.0f, 5},
        {"an index past the list", 2, 0, true, 1, 50.0f, 60.0f, 60.0f, 5},
        {"back to the definition row", -1, 0, true, -1, 10.0f, 90.0f, 20.0f, 1},
    };
    for (const auto& s : steps) {
        if (s.index == -2) {
            EXPECT_EQ(status->SetModeById(s.modeRowId), s.answer) << s.step;
        } else {
            status->SetMode(s.index, false);
        }
        EXPECT_EQ(status->GetModeIndex(), s.expectedIndex) << s.step;
        EXPECT_FLOAT_EQ(combat->engageRadius, s.radius) << s.step;
        EXPECT_FLOAT_EQ(combat->engageViewAngle, s.viewAngle) << s.step;
        EXPECT_FLOAT_EQ(combat->secondEngageRadius, s.secondRadius) << s.step;
        EXPECT_EQ(side.modeValue, s.modeValue) << s.step;
    }
    const std::vector<std::string> expected{"0>71", "71>72", "72>0"};
    EXPECT_EQ(listener.changes, expected);
    status->SetMode(0, true);
    EXPECT_EQ(listener.changes.size(), 3u) << "a quiet change tells no listener";
    EXPECT_TRUE(side.modeQuiet);
}

// A mode list whose {offset, count} runs past the table's bytes is read as empty: no index is
// listed, whatever the first entry holds. The row's name, whose offset leaves the table too, is
// read as no name (the component is still made).
TEST_F(CharacterStatus, AModeListLeavingTheTableIsEmpty)
{
    Entity* entity = Build(CharacterRequest(kDamagedListRow));
    ASSERT_NE(entity, nullptr);
    auto* status = entity->Get<CharacterStatusComponent>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetNamedResource(), nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    status->SetMode(0, false);
    EXPECT_EQ(status->GetModeIndex(), -1);
    EXPECT_FLOAT_EQ(combat->engageRadius, 10.0f);
    EXPECT_FALSE(status->SetModeById(kModeA));
    EXPECT_EQ(status->GetModeIndex(), -1);
}

TEST_F(CharacterStatus, FindByDefinitionIdAndFindSameGroup)
{
    std::vector<Entity*> group;
    for (int i = 0; i < 3; ++i) {
        group.push_back(Build(CharacterRequest(kHostileRow)));
    }
    group.push_back(Build(CharacterRequest(kDependentRow)));
    Entity* outsider = Build(CharacterRequest(kNotReadyRow));
    for (Entity* entity : group) {
        ASSERT_NE(entity, nullptr);
    }
    ASSERT_NE(outsider, nullptr);
    CharacterStatusComponent* found[32] = {};
    EXPECT_EQ(Statuses().FindByDefinitionId(kHostileRow, found, 32), 3u);
    EXPECT_EQ(Statuses().FindByDefinitionId(kHostileRow, found, 2), 2u) << "stops at max";
    EXPECT_EQ(Statuses().FindByDefinitionId(4242, found, 32), 0u);

    const uint32_t count = Statuses().FindSameGroup(group[0]->GetId(), found);
    EXPECT_EQ(count, 3u);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_NE(found[i], group[0]->Get<CharacterStatusComponent>()) << "never the queried one";
        EXPECT_NE(found[i], outsider->Get<CharacterStatusComponent>()) << "no group value";
    }
    EXPECT_EQ(Statuses().FindSameGroup(outsider->GetId(), found), 0u) << "no group value: none";
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(Build(CharacterRequest(kHostileRow)), nullptr);
    }
    EXPECT_EQ(Statuses().FindSameGroup(group[0]->GetId(), found), CharacterStatusComponentManager::kMaxGroup);
}

}  // namespace
