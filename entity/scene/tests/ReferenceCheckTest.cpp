#include "entity/scene/ReferenceCheck.h"

#include <gtest/gtest.h>

#include <vector>

#include "entity/core/EntityHandleRegistry.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/scene/ScriptInstanceTable.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

// Walks references with a check the way script nodes do: stops when the check says so.
std::vector<bool> Walk(ReferenceCheck& check, const std::vector<EntityReference>& references)
{
    std::vector<bool> seen;
    for (const EntityReference& reference : references) {
        ReferenceCheckResult result;
        check.Check(&result, reference);
        seen.push_back(result.done);
        if (!result.goOn) {
            break;
        }
    }
    return seen;
}

EntityReference Layout(int32_t id)
{
    return EntityReference{id, EntityReference::kKindLayoutId, 0};
}

TEST(ReferenceCheckWalkTest, QuantifiersDecideWhereTheWalkStops)
{
    ScriptInstanceTable instances;
    instances.SetInstance(Layout(2), true, 0x102);
    instances.SetInstance(Layout(4), true, 0x102);
    instances.SetInstance(Layout(5), true, 0x2);    // not both flags
    instances.SetInstance(Layout(6), false, 0x102);  // not active
    const std::vector<EntityReference> refs = {Layout(1), Layout(2), Layout(3), Layout(4), Layout(5), Layout(6)};
    struct Case {
        int32_t mode;
        int32_t quantifier;
        std::vector<bool> seen;
    };
    const Case cases[] = {
        {0, ReferenceCheck::kStopWhenDone, {false, true}},
        {0, ReferenceCheck::kStopWhenNotDone, {false}},
        {0, ReferenceCheck::kVisitAll, {false, true, false, true, false, false}},
        {1, ReferenceCheck::kVisitAll, {false, false, false, false, false, false}},  // finished counts as not done
        {1, ReferenceCheck::kStopWhenDone, {false, false, false, false, false, false}},
        // Other modes keep the previous answer for a finished instance.
        {7, ReferenceCheck::kVisitAll, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        WeaponDrawnReferenceCheck check(c.mode, c.quantifier, &instances);
        EXPECT_EQ(Walk(check, refs), c.seen) << "mode " << c.mode << " quantifier " << c.quantifier;
    }
    // The kept answer of mode 7 is the last one set.
    StrictFreeToActReferenceCheck check(7, ReferenceCheck::kVisitAll, &instances, true);
    ReferenceCheckResult result;
    check.Check(&result, Layout(1));
    check.Check(&result, Layout(2));
    EXPECT_FALSE(result.done);
    EXPECT_TRUE(result.goOn);
}

TEST(FreeToActTest, TheFactsDecideByStrictnessAndTargets)
{
    FreeToActFacts idle;
    idle.hasComponents = true;
    idle.active = true;
    FreeToActFacts ordered = idle;
    ordered.holdsOrder = true;
    FreeToActFacts orderedWithTarget = ordered;
    orderedWithTarget.firstTargetUsable = true;
    FreeToActFacts stateSix = idle;
    stateSix.hasState = true;
    stateSix.stateKind = 6;
    FreeToActFacts stateFive = idle;
    stateFive.hasState = true;
    stateFive.stateKind = 5;
    FreeToActFacts bound = idle;
    bound.characterFlag = true;
    FreeToActFacts boundWithTarget = bound;
    boundWithTarget.firstTargetUsable = true;
    FreeToActFacts locked = idle;
    locked.requestLocked = true;
    FreeToActFacts inactive = idle;
    inactive.active = false;
    struct Case {
        const char* name;
        FreeToActFacts facts;
        bool strict, ignoreTargets, free;
    };
    const Case cases[] = {
        {"no order, no state", idle, true, false, true},
        {"state of another kind", stateFive, true, true, true},
        {"state of kind 6, strict", stateSix, true, false, false},
        {"order with a usable target", orderedWithTarget, false, false, true},
        {"order with a usable target, strict", orderedWithTarget, true, false, false},
        {"order with a usable target, ignoring targets", orderedWithTarget, false, true, false},
        {"order without a target", ordered, false, false, false},
        {"character flag, no target", bound, false, false, false},
        {"character flag with a target", boundWithTarget, false, false, true},
        {"character flag, strict", boundWithTarget, true, false, false},
        {"request lock", locked, false, false, false},
        {"inactive", inactive, false, false, false},
        {"missing components", FreeToActFacts{}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EvaluateFreeToAct(c.facts, c.strict, c.ignoreTargets), c.free) << c.name;
    }
}

bool FindMember(uint32_t memberId, uint32_t* entityId);
uint32_t g_memberEntity = 0;

bool FindMember(uint32_t memberId, uint32_t* entityId)
{
    if (memberId != (0x01000000u | 33u)) {
        return false;
    }
    *entityId = g_memberEntity;
    return true;
}

class ReferenceCheckEntityTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        g_entityHandleRegistry = CreateWorldObject<EntityHandleRegistry>();
        ASSERT_TRUE(g_entityHandleRegistry->Initialize());
        g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
        SetPartyMemberLookup(&FindMember);
    }
    void TearDown() override
    {
        SetPartyMemberLookup(nullptr);
        DestroyWorldObject(g_placedObjectRegistry);
        g_entityHandleRegistry->Shutdown();
        g_entityHandleRegistry->Release();
        DestroyWorldObject(g_entityHandleRegistry);
        EntityFixture::TearDown();
    }
};

TEST_F(ReferenceCheckEntityTest, EveryKindOfReferenceResolvesItsOwnWay)
{
    Entity* entity = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(entity, nullptr);
    const uint32_t id = entity->GetId();
    constexpr uint64_t kHandle = (uint64_t(9) << 32) | 77;
    g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 500, id);
    g_placedObjectRegistry->SetHandleEntity(kHandle, id);
    g_memberEntity = id;
    struct Case {
        const char* name;
        EntityReference reference;
        bool done;
    };
    const Case cases[] = {
        {"layout id", Layout(500), true},
        {"placed-object handle", EntityReference{0, EntityReference::kKindPlacedObject, kHandle}, true},
        {"party character row", EntityReference{33, EntityReference::kKindPartyCharacter, 0}, true},
        {"a handle whose low word is not a layout id of the entity", EntityReference{77, 0, kHandle}, true},
        {"a party row that is no member", EntityReference{34, EntityReference::kKindPartyCharacter, 0}, false},
        {"a layout id whose object spawned nothing", Layout(501), false},
        {"a kind past the last", EntityReference{500, 3, 0}, false},
        {"the empty reference", EntityReference{}, false},
    };
    for (const Case& c : cases) {
        StrictFreeToActReferenceCheck anyEntity(0, ReferenceCheck::kVisitAll, nullptr, true);
        ReferenceCheckResult result;
        anyEntity.Check(&result, c.reference);
        EXPECT_EQ(result.done, c.done) << c.name;
        // Without the accept-any byte a plain prop is not free to act: it has no character.
        StrictFreeToActReferenceCheck strict(0, ReferenceCheck::kVisitAll, nullptr, false);
        strict.Check(&result, c.reference);
        EXPECT_FALSE(result.done) << c.name;
        WeaponDrawnReferenceCheck weapon(0, ReferenceCheck::kVisitAll, nullptr);
        weapon.Check(&result, c.reference);
        EXPECT_FALSE(result.done) << c.name;
    }
}

}  // namespace
