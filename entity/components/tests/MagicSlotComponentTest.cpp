#include "entity/components/MagicSlotComponent.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/CharacterModelComponentClasses.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/AttachedObjectComponent.h"
#include "host/thread/HostThread.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsStartup.h"
#include "platform/jobs/JobWorkerPool.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/OriginRows.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/MagicManager.h"
#include "gameplay/MagicObject.h"
#include "gameplay/PlayerController.h"
#include "gameplay/StatusEffectBlock.h"
#include "platform/core/DeltaTimer.h"
#include "ui/UiLogSystem.h"

namespace magic_slot_test {

using namespace entity_test;

class MagicSlotFixture : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        RegisterCharacterModelComponentClasses();
        RegisterMagicSlotComponentClasses();
        EntityFixture::SetUp();
        g_playerController = &controller;
        g_magicManager = &magic;
        owner = Make(0.0f, true);
        ASSERT_NE(owner, nullptr);
        slots = owner->Get<MagicSlotComponent>();
        ASSERT_NE(slots, nullptr);
        ASSERT_EQ(slots->GetOwnerId(), owner->GetId());
        status.SetEntityId(owner->GetId());
        battle.BindStatusEffects(&status);
        owner->GetCharacterComponent()->battleParameters = &battle;
    }
    void TearDown() override
    {
        slots->ReleaseAllHeld();
        for (MagicObject* object : objects) {
            object->Release();
        }
        g_playerController = nullptr;
        g_magicManager = nullptr;
        EntityFixture::TearDown();
        for (uint32_t row : {9u, 13u, 34u, 44u}) {
            BindComponentClass(row, nullptr);
        }
    }
    // A character at (x, 0, 0).
    Entity* Make(float x, bool withSlots = false)
    {
        declaring.declare = {g_componentTypeIndex<CharacterComponent>, g_componentTypeIndex<BehaviourModuleComponent>};
        if (withSlots) {
            declaring.declare.push_back(g_componentTypeIndex<MagicSlotComponent>);
        }
        EntityCreateInfo request = KindSixRequest();
        request.position.local = Vector3{x, 0.0f, 0.0f};
        return manager->CreateEntityNow(request);
    }
    MagicObject* NewMagic(uint32_t magicId = 1)
    {
        auto* object = new MagicObject();
        object->magicId = magicId;
        objects.push_back(object);
        return object;
    }
    MagicSlot* Aimed(uint32_t targetId)
    {
        slotRecords.push_back(MagicSlot{});
        MagicSlot& slot = slotRecords.back();
        slot.magic = NewMagic();
        slot.targetId = targetId;
        slot.state = MagicSlot::kAimed;
        return &slot;
    }

    PlayerController controller;
    MagicManager magic;
    StatusEffectBlock status;
    BattleParameters battle;
    Entity* owner = nullptr;
    MagicSlotComponent* slots = nullptr;
    std::vector<MagicObject*> objects;
    std::deque<MagicSlot> slotRecords;  // stable addresses
};

TEST_F(MagicSlotFixture, ANinthHeldObjectFinishesTheOldestAndStatusFourteenFollowsTheCount)
{
    MagicObject* first = NewMagic();
    EXPECT_EQ(slots->AddHeld(first), 1u);
    EXPECT_FALSE(battle.HasStatusEffect(MagicSlotComponent::kHeldStatus)) << "one object";
    EXPECT_EQ(slots->AddHeld(NewMagic()), 2u);
    EXPECT_TRUE(battle.HasStatusEffect(MagicSlotComponent::kHeldStatus)) << "from the second on";
    for (uint32_t i = 3; i <= 8; ++i) {
        slots->AddHeld(NewMagic());
    }
    MagicObject* ninth = NewMagic();
    EXPECT_EQ(slots->AddHeld(ninth), 8u);
    EXPECT_TRUE(first->IsFinished());
    EXPECT_EQ(slots->GetHeld(7), ninth);
    EXPECT_NE(slots->GetHeld(0), first);

    // Releasing two at a time: the status ends once fewer than two remain.
    while (slots->GetHeldCount() > 2) {
        MagicObject* oldest = slots->GetHeld(0);
        slots->ReleaseTwoHeld();
        EXPECT_TRUE(oldest->IsFinished());
        EXPECT_EQ(oldest->GetLastMessageKind(), 102u);
        EXPECT_TRUE(battle.HasStatusEffect(MagicSlotComponent::kHeldStatus) == (slots->GetHeldCount() >= 2));
    }
    slots->ReleaseTwoHeld();
    EXPECT_EQ(slots->GetHeldCount(), 0u);
    EXPECT_FALSE(battle.HasStatusEffect(MagicSlotComponent::kHeldStatus));
}

TEST_F(MagicSlotFixture, CountedChargesAndRecordsStayWithinTheirSizes)
{
    MagicObject* oldest = NewMagic();
    slots->AddCounted(oldest);
    for (uint32_t i = 0; i < 8; ++i) {
        slots->AddCounted(NewMagic());
    }
    EXPECT_EQ(slots->AddCounted(NewMagic()), 9u);
    EXPECT_TRUE(oldest->IsFinished());
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(slots->AddCharge(MagicCharge{}));
    }
    EXPECT_FALSE(slots->AddCharge(MagicCharge{})) << "a ninth charge";
    for (uint32_t i = 0; i < 18; ++i) {
        EXPECT_TRUE(slots->AddTargeted(100 + i));
    }
    EXPECT_FALSE(slots->AddTargeted(200));
    for (uint32_t i = 0; i < 40; ++i) {
        WorldPosition point;
        point.local.x = static_cast<float>(i);
        slots->AddRecord(point);
    }
    WorldPosition last;
    ASSERT_TRUE(slots->GetLastRecord(&last));
    EXPECT_EQ(slots->GetRecordCount(), 32u);
    EXPECT_FLOAT_EQ(last.local.x, 31.0f);
}

TEST_F(MagicSlotFixture, TheActionVariantsAndTheirBases)
{
    controller.action360Replacement = 365;
    struct Case {
        uint32_t requested, played;
    };
    auto check = [&](std::initializer_list<Case> cases, const char* when) {
        for (const Case& c : cases) {
            EXPECT_EQ(slots->SubstituteAction(c.requested), c.played) << c.requested << " " << when;
        }
    };
    check({{270, 270}, {307, 307}, {321, 321}, {326, 326}, {360, 365}, {42, 42}}, "nothing running");

    slots->auraTimer = 1.0f;
    slots->summonTimer = 1.0f;
    check({{270, 270}, {326, 326}}, "the actions are ready");
    controller.cooldowns.Start(270, 5.0f);
    controller.gameModeFlags = 0;
    check({{270, 271}, {326, 326}}, "270 cooling down");
    controller.gameModeFlags = 1;
    check({{270, 271}, {326, 327}}, "game-mode bit 0");

    slots->AddCharge(MagicCharge{});
    MagicSlot aimed;
    aimed.state = MagicSlot::kAimed;
    slots->AddSlot(&aimed);
    check({{307, 314}, {321, 331}}, "a charge and a ready slot");

    for (const Case& c : {Case{271, 270}, Case{314, 307}, Case{327, 326}, Case{331, 321}, Case{365, 360}, Case{360, 0},
                          Case{270, 0}}) {
        EXPECT_EQ(slots->BaseAction(c.requested), c.played) << c.requested;
    }
}

TEST_F(MagicSlotFixture, ALaunchChoosesTheLockOnSlotBeforeTheFarthest)
{
    Entity* near = Make(2.0f);
    Entity* far = Make(20.0f);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    MagicSlot* farSlot = Aimed(far->GetId());
    MagicSlot* nearSlot = Aimed(near->GetId());
    slots->AddSlot(farSlot);
    slots->AddSlot(nearSlot);
    ASSERT_TRUE(slots->AreSlotsReady());
    owner->Get<BehaviourModuleComponent>()->targeting.lockOnTargetId = near->GetId();
    UiLogSystem log;
    log.widgetCount = 1;
    controller.logFlag = true;

    slots->StartLaunch();
    EXPECT_EQ(nearSlot->state, MagicSlot::kLaunched);
    EXPECT_FLOAT_EQ(nearSlot->launchTimer, 0.16666667f);
    EXPECT_EQ(farSlot->state, MagicSlot::kAimed);
    EXPECT_TRUE(slots->IsLaunching());
    EXPECT_FALSE(slots->AreSlotsReady()) << "a launch runs";
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_EQ(log.GetEntries()[0], MagicSlotComponent::kLaunchLog);
    EXPECT_EQ(controller.GetRecentLog(controller.GetRecentLogCount() - 1), MagicSlotComponent::kLaunchLog);

    // Without a lock-on target the farthest target's slot goes next.
    DeltaTimer timer;
    nearSlot->state = MagicSlot::kFinished;
    farSlot->state = MagicSlot::kFinished;
    slots->Update(timer);
    EXPECT_FALSE(slots->IsLaunching()) << "every slot finished ends the launch";
    nearSlot->state = MagicSlot::kAimed;
    farSlot->state = MagicSlot::kAimed;
    owner->Get<BehaviourModuleComponent>()->targeting.lockOnTargetId = 0;
    slots->StartLaunch();
    EXPECT_EQ(farSlot->state, MagicSlot::kLaunched);
    EXPECT_EQ(nearSlot->state, MagicSlot::kAimed);
    slots->Update(timer);
    EXPECT_TRUE(slots->IsLaunching()) << "a slot is still launched";
}

TEST_F(MagicSlotFixture, ALaunchWhoseTargetsAreAllGoneEndsAtOnce)
{
    Entity* target = Make(5.0f);
    ASSERT_NE(target, nullptr);
    MagicSlot* slot = Aimed(target->GetId());
    slots->AddSlot(slot);
    manager->DestroyEntityNow(target);
    EXPECT_FALSE(slots->StartLaunch());
    EXPECT_FALSE(slots->IsLaunching()) << "no slot was chosen: the launch ends";
    EXPECT_EQ(slot->state, MagicSlot::kAimed);
    EXPECT_TRUE(slots->AreSlotsReady()) << "a new launch may start";
}

TEST_F(MagicSlotFixture, UpdatesDropSpentChargesAndPassSuspendRequests)
{
    MagicCharge spent;
    spent.active = 0;
    MagicCharge kept = spent;
    kept.keep = 1;
    MagicCharge live;
    live.magic = NewMagic();
    for (const MagicCharge& charge : {spent, kept, live, spent}) {
        slots->AddCharge(charge);
    }
    MagicObject* held = NewMagic();
    slots->AddHeld(held);
    slots->suspendRequests = 2;
    DeltaTimer timer;
    slots->Update(timer);
    EXPECT_EQ(slots->GetChargeCount(), 2u);
    EXPECT_EQ(slots->GetCharge(0).keep, 1);
    EXPECT_EQ(slots->GetCharge(1).magic, live.magic);
    EXPECT_EQ(held->GetLastMessageKind(), 104u) << "suspend";
    EXPECT_EQ(slots->suspendRequests, 0u);
    slots->suspendRequests = 3;
    slots->Update(timer);
    EXPECT_EQ(held->GetLastMessageKind(), 105u) << "resume wins";

    slots->TriggerCharges();
    EXPECT_EQ(slots->GetCharge(1).triggered, 1);
    EXPECT_EQ(live.magic->GetLastMessageKind(), 1u);
    EXPECT_EQ(controller.GetRecentLog(controller.GetRecentLogCount() - 1), MagicSlotComponent::kChargeLog);
}

TEST_F(MagicSlotFixture, UnequippingTheSummonAbilityWhileTheSummonIsPendingRemovesItOnceItExists)
{
    const float rotation[3] = {};
    // The summoned character's row (a copy of the fixture's character row).
    TableWriter characters(1);
    std::vector<uint8_t> record = TableWriter::Record({0, 0, 0, 500, 2});
    record.resize(200, 0);
    characters.AddRow({kCharacterRow}, record);
    characters.AddRow({MagicSlotComponent::kSummonOrigin & 0xFFFFFFu}, record);
    Fill(26, characters);
    manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{MagicSlotComponent::kSummonOrigin, 0, 0});
    slots->Summon(WorldPosition{}, rotation);
    EXPECT_EQ(slots->summonPending, 1);
    const uint32_t provided[] = {226, 261, 270, 381};
    slots->OnAbilitySetsChanged(provided, 4);
    EXPECT_EQ(slots->removeRequested, 1);
    EXPECT_FLOAT_EQ(slots->summonTimer, 0.0f);

    RunUpdate();  // the queued creation completes
    ASSERT_NE(slots->summonedId, 0u);
    const uint32_t summoned = slots->summonedId;
    EXPECT_NE(manager->FindEntity(summoned), nullptr);
    DeltaTimer timer;
    slots->Update(timer);
    EXPECT_EQ(slots->summonedId, 0u);
    RunUpdate();
    EXPECT_EQ(manager->FindEntity(summoned), nullptr) << "destroyed";
}

TEST_F(MagicSlotFixture, UnequippedAbilitiesStopTheirMagic)
{
    MagicObject* aura = NewMagic(621);
    MagicObject* other = NewMagic(5);
    magic.AddLive(aura);
    magic.AddLive(other);
    slots->auraTimer = 2.0f;
    MagicObject* held = NewMagic();
    slots->AddHeld(held);
    const uint32_t provided[] = {226, 261, 326, 381};
    slots->OnAbilitySetsChanged(provided, 4);
    EXPECT_TRUE(aura->IsFinished());
    EXPECT_FALSE(other->IsFinished());
    EXPECT_FLOAT_EQ(slots->auraTimer, 0.0f);
    EXPECT_EQ(slots->GetHeldCount(), 1u) << "381 is still provided";

    slots->auraTimer = 2.0f;
    slots->auraHold = 1;
    slots->OnAbilitySetsChanged(nullptr, 0);
    EXPECT_FLOAT_EQ(slots->auraTimer, 2.0f) << "held";
    EXPECT_EQ(slots->GetHeldCount(), 0u);
}

}  // namespace magic_slot_test

namespace magic_slot_declare_test {

using magic_slot_test::MagicSlotFixture;
using namespace entity_test;

TEST_F(MagicSlotFixture, OnlyCharacterRowsWithColumn22EqualToOneGetTheComponent)
{
    TableWriter characters(1);
    for (uint32_t value : {0u, 1u, 2u}) {
        std::vector<uint8_t> record(200, 0);
        record[22 * 4] = static_cast<uint8_t>(value);
        characters.AddRow({70 + value}, record);
    }
    Fill(26, characters);
    MagicSlotComponentManager& slotsManager =
        static_cast<MagicSlotComponentManager&>(*manager->GetComponentManagers().Manager(44));
    for (uint32_t value : {0u, 1u, 2u}) {
        OriginRows rows;
        rows.rows[kRowTable26] = FindTableRow(26, 70 + value);
        ASSERT_NE(rows.rows[kRowTable26], nullptr);
        ComponentMask mask;
        slotsManager.DeclareComponentTypes(mask, EntityCreateInfo{}, rows);
        EXPECT_EQ(mask.Test(g_componentTypeIndex<MagicSlotComponent>), value == 1) << value;
    }
    ComponentMask none;
    slotsManager.DeclareComponentTypes(none, EntityCreateInfo{}, OriginRows{});
    EXPECT_TRUE(none.IsEmpty()) << "no character row";
}

}  // namespace magic_slot_declare_test

namespace magic_slot_sphere_test {

// With the collision queries running, so that attached objects can be made.
class MagicSlotSphereFixture : public magic_slot_test::MagicSlotFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 1, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        queries = CreateWorldObject<CollisionQueryManager>();
        ASSERT_NE(queries, nullptr);
        ASSERT_TRUE(queries->Initialize());
        g_collisionQueryManager = queries;
        MagicSlotFixture::SetUp();
    }
    void TearDown() override
    {
        MagicSlotFixture::TearDown();
        queries->DrainReleaseQueue();
        queries->Shutdown();
        g_collisionQueryManager = nullptr;
        DestroyWorldObject(queries);
        StopPhysics();
        pool.Stop();
    }
    JobWorkerPool pool;
    CollisionQueryManager* queries = nullptr;
};

TEST_F(MagicSlotSphereFixture, TheSphereIsAttachedToTheSummonedEntityAndRemovedWithIt)
{
    slots->AttachSphere();
    EXPECT_EQ(slots->sphereRequested, 1);
    EXPECT_EQ(slots->summonSphere, nullptr) << "nothing summoned";

    declaring.declare = {g_componentTypeIndex<AttachedObjectComponent>};
    EntityCreateInfo request = KindSixRequest();
    Entity* summoned = manager->CreateEntityNow(request);
    ASSERT_NE(summoned, nullptr);
    ASSERT_NE(summoned->Get<AttachedObjectComponent>(), nullptr);
    slots->summonedId = summoned->GetId();
    slots->sphereRadius = 2.0f;
    slots->sphereHeight = 1.5f;
    slots->AttachSphere();
    ASSERT_NE(slots->summonSphere, nullptr);
    EXPECT_EQ(slots->summonSphere->GetVolumeKind(), 10);
    slots->RemoveSphere();
    EXPECT_EQ(slots->summonSphere, nullptr);
}

}  // namespace magic_slot_sphere_test
