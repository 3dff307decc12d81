#include "entity/components/ChildEntityComponent.h"

#include <gtest/gtest.h>

#include <vector>

#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "platform/core/DeltaTimer.h"

namespace child_entity_test {

using namespace entity_test;

constexpr uint32_t kChildOwnerRow = 61;     // character row of kind 1: starts with a hidden child
constexpr uint32_t kPlainOwnerRow = 62;     // character row of kind 2
constexpr uint32_t kDyingOwnerRow = 63;     // character row of kind 7: no component

class ChildEntityFixture : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterChildEntityComponentClasses();
        EntityFixture::SetUp();
        TableWriter props(1);
        props.AddRow({kPropRow}, TableWriter::Record({0, 1}));
        props.AddRow({ChildEntityComponent::kChildOrigin}, TableWriter::Record({0, 1}));
        Fill(40, props);
        TableWriter characters(1);
        for (auto [row, kind] : {std::pair{kChildOwnerRow, 1u}, std::pair{kPlainOwnerRow, 2u}, std::pair{kDyingOwnerRow, 7u},
                                 std::pair{kCharacterRow, 2u}}) {
            std::vector<uint8_t> record = TableWriter::Record({0, kind, 0, 500, 2});
            record.resize(200, 0);
            characters.AddRow({row}, record);
        }
        Fill(26, characters);
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        BindComponentClass(45, nullptr);
    }
    Entity* Owner(uint32_t row, uint32_t creationFlags = kDefaultCreationFlags)
    {
        EntityCreateInfo request = KindSixRequest();
        request.originId = (1u << 24) | row;
        request.creationFlags = creationFlags;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        return manager->CreateEntityNow(request);
    }
    void Frame(float seconds)
    {
        DeltaTimer timer;
        timer.delta = static_cast<int64_t>(seconds * 300000.0f);
        timer.limit = timer.delta;
        children->Update(timer);
    }
    ChildEntityComponent* children = nullptr;
};

TEST_F(ChildEntityFixture, OnlyCharactersOfLivingKindsGetTheComponentAndKindOneStartsWithAHiddenChild)
{
    Entity* withChild = Owner(kChildOwnerRow);
    Entity* skipped = Owner(kChildOwnerRow, kDefaultCreationFlags | 2u);
    Entity* plain = Owner(kPlainOwnerRow);
    Entity* dying = Owner(kDyingOwnerRow);
    for (Entity* entity : {withChild, skipped, plain, dying}) {
        ASSERT_NE(entity, nullptr);
    }
    EXPECT_EQ(dying->Get<ChildEntityComponent>(), nullptr);
    for (Entity* entity : {withChild, plain}) {
        ASSERT_NE(entity->Get<ChildEntityComponent>(), nullptr) << entity->GetId();
    }
    EXPECT_EQ(withChild->Get<ChildEntityComponent>()->GetActiveCount(), 1u);
    EXPECT_NE(withChild->Get<ChildEntityComponent>()->GetRecord(0).flags & ChildEntityRecord::kPreparedHidden, 0u);
    const ChildEntityComponent* light = skipped->Get<ChildEntityComponent>();
    EXPECT_TRUE(light == nullptr || light->GetActiveCount() == 0u) << "creation flag bit 1";
    EXPECT_EQ(plain->Get<ChildEntityComponent>()->GetActiveCount(), 0u);

    RunUpdate();
    const ChildEntityRecord& prepared = withChild->Get<ChildEntityComponent>()->GetRecord(0);
    EXPECT_EQ(prepared.pendingId, 0u);
    ASSERT_NE(prepared.entityId, 0u);
    EXPECT_EQ(prepared.flags, ChildEntityRecord::kHidden) << "hidden and reusable once made";

    // The prepared child is the first one a spawn shows.
    children = withChild->Get<ChildEntityComponent>();
    const uint32_t childId = prepared.entityId;
    EXPECT_TRUE(children->Spawn(Vector3{0, 0, 1}, 1.0f, 0.5f, 0.5f));
    EXPECT_EQ(children->GetActiveCount(), 1u);
    EXPECT_EQ(children->GetRecord(0).entityId, childId);
    EXPECT_EQ(children->GetRecord(0).flags, ChildEntityRecord::kTimed);
    EXPECT_FLOAT_EQ(children->GetRecord(0).timeLeft, 1.0f);
}

TEST_F(ChildEntityFixture, FourSlotsAreReusedAndExpiredChildrenAreHiddenAndKept)
{
    Entity* owner = Owner(kPlainOwnerRow);
    ASSERT_NE(owner, nullptr);
    children = owner->Get<ChildEntityComponent>();
    ASSERT_NE(children, nullptr);
    // Slot 0 never expires; slots 1 to 3 live 0.5 s plus their fade of 0.5 s, 2 and 3 longer.
    EXPECT_TRUE(children->Spawn(Vector3{}, 1.0f, 0.0f, 0.5f));
    EXPECT_TRUE(children->Spawn(Vector3{}, 1.0f, 0.5f, 0.5f));
    EXPECT_TRUE(children->Spawn(Vector3{}, 1.0f, 1.5f, 0.5f));
    EXPECT_TRUE(children->Spawn(Vector3{}, 1.0f, 2.5f, 0.5f));
    EXPECT_EQ(children->GetActiveCount(), 4u);
    // The countdown runs while the creations are pending.
    Frame(0.25f);
    RunUpdate();
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NE(children->GetRecord(i).entityId, 0u) << i;
    }
    EXPECT_FLOAT_EQ(children->GetRecord(1).timeLeft, 0.75f);
    EXPECT_FLOAT_EQ(children->GetRecord(0).timeLeft, 0.5f) << "untimed: never counted";

    // With four shown and none hidden, a fifth takes the timed child with the least time left.
    const uint32_t shortest = children->GetRecord(1).entityId;
    EXPECT_TRUE(children->Spawn(Vector3{1, 0, 0}, 0.5f, 3.0f, 0.0f));
    EXPECT_EQ(children->GetRecord(1).entityId, shortest);
    EXPECT_FLOAT_EQ(children->GetRecord(1).timeLeft, 3.0f);
    EXPECT_EQ(children->GetActiveCount(), 4u);

    // Slot 2 fades when its time falls below the fade time, then expires: hidden, id kept.
    Frame(1.6f);
    EXPECT_NE(children->GetRecord(2).flags & ChildEntityRecord::kFading, 0u);
    Frame(0.2f);
    EXPECT_NE(children->GetRecord(2).flags & ChildEntityRecord::kHidden, 0u);
    EXPECT_NE(children->GetRecord(2).entityId, 0u);
    EXPECT_TRUE(children->IsActive(2));
    Frame(5.0f);
    EXPECT_EQ(children->GetRecord(0).flags & ChildEntityRecord::kHidden, 0u) << "lifetime 0 never expires";
    EXPECT_NE(children->GetRecord(3).flags & ChildEntityRecord::kHidden, 0u);

    // The first hidden slot is the next spawn's.
    const uint32_t reused = children->GetRecord(1).entityId;
    EXPECT_NE(children->GetRecord(1).flags & ChildEntityRecord::kHidden, 0u);
    EXPECT_TRUE(children->Spawn(Vector3{}, 1.0f, 1.0f, 0.0f));
    EXPECT_EQ(children->GetRecord(1).flags, ChildEntityRecord::kTimed);
    EXPECT_EQ(children->GetRecord(1).entityId, reused);

    // Clear destroys every child and frees every slot.
    const uint32_t before = manager->GetEntityCount();
    children->Clear();
    EXPECT_EQ(children->GetActiveCount(), 0u);
    RunUpdate();
    EXPECT_EQ(manager->GetEntityCount(), before - 4);
}

TEST_F(ChildEntityFixture, AChildWhoseTimeRanOutWhilePendingExpiresOnItsFirstFrame)
{
    Entity* owner = Owner(kPlainOwnerRow);
    ASSERT_NE(owner, nullptr);
    children = owner->Get<ChildEntityComponent>();
    EXPECT_TRUE(children->Spawn(Vector3{}, 1.0f, 0.1f, 0.0f));
    Frame(0.5f);
    EXPECT_EQ(children->GetRecord(0).flags & ChildEntityRecord::kHidden, 0u) << "still pending";
    RunUpdate();
    ASSERT_NE(children->GetRecord(0).entityId, 0u);
    Frame(0.0f);
    EXPECT_NE(children->GetRecord(0).flags & ChildEntityRecord::kHidden, 0u);

    // A creation that completes after a clear is destroyed again.
    EXPECT_TRUE(children->Spawn(Vector3{}, 1.0f, 1.0f, 0.0f));  // reuses the hidden child
    EXPECT_TRUE(children->Spawn(Vector3{}, 1.0f, 1.0f, 0.0f));  // queues one
    const uint32_t pending = children->GetRecord(1).pendingId;
    ASSERT_NE(pending, 0u);
    children->Clear();
    const uint32_t count = manager->GetEntityCount();
    RunUpdate();
    RunUpdate();
    EXPECT_LE(manager->GetEntityCount(), count) << "no child is left behind";
}

}  // namespace child_entity_test
