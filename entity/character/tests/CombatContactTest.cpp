#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

using namespace character_model_test;

// Filter words of bodies in the physics worlds: world 0's layer 0, and world 1's layer 3 (the
// stomp parts' layer 19 of the combined mask).
constexpr uint32_t kGroundWord = 1u << 14;
constexpr uint64_t kGroundLayers = 1;
constexpr uint32_t kCharacterLayerWord = 1u << 7;

// The character side of these tests: how high the characters stand over their ground probe.
class HeightSide final : public QuietCharacterSide {
public:
    bool GetHeightAboveGroundProbe(Entity&, float* out) const override
    {
        if (!probed) {
            return false;
        }
        *out = height;
        return true;
    }
    bool probed = true;
    float height = 1.0f;
};

class CombatContacts : public CharacterModelFixture {
protected:
    void SetUp() override
    {
        CharacterModelFixture::SetUp();
        SetCharacterSide(&heightSide);
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        g_collisionQueryManager = CreateWorldObject<CollisionQueryManager>();
        ASSERT_NE(g_collisionQueryManager, nullptr);
        ASSERT_TRUE(g_collisionQueryManager->Initialize());
        PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});
        g_partySystem = CreateWorldObject<PartySystem>();
        g_playerController = CreateWorldObject<PlayerController>();
    }
    void TearDown() override
    {
        CharacterModelFixture::TearDown();
        DestroyWorldObject(g_playerController);
        g_playerController = nullptr;
        DestroyWorldObject(g_partySystem);
        g_partySystem = nullptr;
        if (g_collisionQueryManager != nullptr) {
            g_collisionQueryManager->Shutdown();
            DestroyWorldObject(g_collisionQueryManager);
            g_collisionQueryManager = nullptr;
        }
        StopPhysics();
        pool.Stop();
    }
    CharacterCombatComponent* Combatant()
    {
        Entity* entity = Build(CharacterRequest(kHostileRow));
        return entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
    }
    // A unit box in a physics world whose hits report a collision body of the owner entity.
    CollisionBody* AddBox(uint32_t world, float x, uint32_t word, uint32_t ownerId = 0)
    {
        owners.push_back(std::make_unique<CollisionBody>(2));
        owners.back()->Owner().entityId = ownerId;
        PhysicsWorldWriteAccess access(static_cast<int32_t>(world));
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        box->SetUserData(MakeShapeUserData(0, word));
        kit::BodyDesc d;
        d.shape = box;
        d.userData = reinterpret_cast<uintptr_t>(owners.back().get());
        d.position[0] = x;
        access.GetWriter()->CreateBody(d, true);
        box->RemoveReference();
        return owners.back().get();
    }
    // A part's body: a sphere of radius 0.5 at x colliding with world 0's layer 0, in the world
    // (its body is not made: only its shape is asked about).
    AttachedCollisionObject* Part(float x, bool inWorld = true)
    {
        parts.push_back(new AttachedCollisionObject());
        AttachedCollisionObject* object = parts.back();
        ShapeDesc sphere;
        sphere.SetSphere(0.5f, 0);
        ShapeChildProperties defaults;
        defaults.filter.collideWith = kGroundLayers;
        object->Setup(sphere, defaults, WorldPosition{nullptr, Vector3{x, 0.0f, 0.0f}}, Vector3{});
        object->SetActivationFlags(inWorld ? CollisionBody::kInSimulation : 0);
        return object;
    }
    static void AddEntry(CollisionPartEntry* entry, AttachedCollisionObject* object, uint32_t kind, const char* name)
    {
        ASSERT_NE(entry, nullptr);
        entry->object = object;
        entry->kind = kind;
        entry->name = name;
    }

    HeightSide heightSide;
    JobWorkerPool pool;
    std::vector<std::unique_ptr<CollisionBody>> owners;
    // Released after the physics worlds are gone (the entries do not own them).
    struct PartList : std::vector<AttachedCollisionObject*> {
        ~PartList()
        {
            for (AttachedCollisionObject* object : *this) {
                object->Release();
            }
        }
    } parts;
};

TEST_F(CombatContacts, AnAimPartIsActiveWhileItsBodyIsInTheWorldAndTouchesSomething)
{
    CharacterCombatComponent* combat = Combatant();
    ASSERT_NE(combat, nullptr);
    EXPECT_FALSE(combat->IsAnyAimPartActive()) << "no aim parts";
    AttachedCollisionObject* far = Part(20.0f);
    AttachedCollisionObject* near = Part(0.0f, false);
    AddEntry(combat->aimParts.Append(), far, CollisionPartEntry::kAim, "arm");
    AddEntry(combat->aimParts.Append(), near, CollisionPartEntry::kAim, "arm");
    AddBox(0, 0.8f, kGroundWord);
    EXPECT_FALSE(combat->IsAnyAimPartActive()) << "the touching part is out of the world";
    near->SetActivationFlags(CollisionBody::kInSimulation);
    EXPECT_TRUE(combat->IsAnyAimPartActive());
    AddBox(0, 20.8f, kCharacterLayerWord);
    near->SetActivationFlags(0);
    EXPECT_FALSE(combat->IsAnyAimPartActive()) << "a box on a layer the part does not collide with";
}

TEST_F(CombatContacts, TheFirstTouchingAlternativePartIsTheActiveOne)
{
    CharacterCombatComponent* combat = Combatant();
    ASSERT_NE(combat, nullptr);
    AttachedCollisionObject* untouched = Part(20.0f);
    AttachedCollisionObject* toggle = Part(0.0f);
    AttachedCollisionObject* shield = Part(0.0f);
    AttachedCollisionObject* other = Part(0.0f);
    AddEntry(combat->specialParts.Append(), untouched, CollisionPartEntry::kNamedAlternative, "sword");
    AddEntry(combat->specialParts.Append(), toggle, CollisionPartEntry::kToggle, nullptr);
    AddEntry(combat->specialParts.Append(), shield, CollisionPartEntry::kNamedAlternative, "shield");
    AddEntry(combat->specialParts.Append(), other, CollisionPartEntry::kNamedAlternative, nullptr);
    EXPECT_EQ(combat->FindActiveAlternativePart(), nullptr) << "nothing to touch";
    AddBox(0, 0.8f, kGroundWord);
    EXPECT_EQ(combat->FindActiveAlternativePart(), shield) << "the toggle part is not an alternative";
}

TEST_F(CombatContacts, AStompingLeaderFindsTheHostileItLandsOn)
{
    CharacterCombatComponent* leader = Combatant();
    CharacterCombatComponent* hostile = Combatant();
    CharacterCombatComponent* ally = Combatant();
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(hostile, nullptr);
    ASSERT_NE(ally, nullptr);
    leader->team = 1;
    ally->team = 1;
    const uint32_t leaderId = leader->GetEntity()->GetId();
    AttachedCollisionObject* stomp = Part(0.0f);
    AddEntry(leader->specialParts.Append(), Part(0.0f, false), CollisionPartEntry::kStomp, nullptr);
    AddEntry(leader->specialParts.Append(), stomp, CollisionPartEntry::kStomp, nullptr);
    // In the stomp layers: the leader's own body, an ally's, a body of no character, then the
    // hostile's; a hostile's body on the ground layer only is not looked at.
    AddBox(1, 0.7f, kCharacterLayerWord, leaderId);
    AddBox(1, 0.75f, kCharacterLayerWord, ally->GetEntity()->GetId());
    AddBox(1, 0.8f, kCharacterLayerWord, 0);
    CollisionBody* hostileBody = AddBox(1, 0.85f, kCharacterLayerWord, hostile->GetEntity()->GetId());
    AddBox(0, 0.8f, kGroundWord, hostile->GetEntity()->GetId());

    EXPECT_EQ(leader->FindOverlappedHostile(), nullptr) << "not the party's leader";
    g_partySystem->SetLeaderId(leaderId);
    EXPECT_EQ(leader->FindOverlappedHostile(), hostileBody);
    heightSide.height = 0.2f;
    EXPECT_EQ(leader->FindOverlappedHostile(), nullptr) << "0.2 above the ground is not above it";
    heightSide.height = 0.25f;
    heightSide.probed = false;
    EXPECT_EQ(leader->FindOverlappedHostile(), nullptr) << "no ground found";
    heightSide.probed = true;
    EXPECT_EQ(leader->FindOverlappedHostile(), hostileBody);

    hostile->team = 1;
    EXPECT_EQ(leader->FindOverlappedHostile(), nullptr) << "the same side";
}

}  // namespace
