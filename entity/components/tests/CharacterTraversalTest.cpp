// Traversal and interaction checks of a character standing at the origin of a sector, facing +z,
// against a real collision world (for the ledge rays) and placed objects of the registry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/components/tests/RecordBuilder.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/world/WorldObject.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/CollisionBody.h"
#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/scene/SceneNode.h"
#include "story/EventBus.h"
#include "story/InteractionManager.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

constexpr uint32_t kLayer0Word = 1u << 14;  // world 0, layer 0
constexpr uint32_t kLedgeObject = 30;       // kind 2004, part kind 0
constexpr uint32_t kKind119Object = 31;     // kind 2017, part kind 119 with its flag
constexpr uint32_t kKind117Object = 32;     // kind 2004, part kind 117 linked to kLinkedObject
constexpr uint32_t kLinkedObject = 33;      // kind 2012, mode 2
constexpr uint32_t kOtherObject = 34;       // kind 2012: nothing interacts with it

class Box final : public CollisionBody {
public:
    Box() : CollisionBody(2) {}
};

// Records the events of the bus.
class EventLog final : public GameEventListener {
public:
    void OnGameEvent(const GameEvent& event) override { events.push_back(event); }
    std::vector<GameEvent> events;
};

class CharacterTraversal : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        extraTables = {42};
        EntityFixture::SetUp();
        TableWriter movement(1);
        movement.AddRow({8}, RecordBuilder(256).Float(14, 1.0f).Float(36, 0.5f).Build());
        Fill(42, movement);

        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 1, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        queries = CreateWorldObject<CollisionQueryManager>();
        ASSERT_NE(queries, nullptr);
        ASSERT_TRUE(queries->Initialize());
        g_collisionQueryManager = queries;
        PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});

        registry = CreateWorldObject<PlacedObjectRegistry>();
        g_placedObjectRegistry = registry;
        bus = CreateWorldObject<EventBus>();
        g_eventBus = bus;
        bus->AddListener(&log);
        interactions = CreateWorldObject<InteractionManager>();
        g_interactionManager = interactions;
        Place(kLedgeObject, 2004, 0);
        Place(kKind119Object, 2017, 119, 1);
        Place(kKind117Object, 2004, 117, 0, kLinkedObject);
        Place(kLinkedObject, 2012, 0, 0, 0, 2);
        Place(kOtherObject, 2012, 0);

        declaring.declare = {10, 14};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        ASSERT_NE(entity, nullptr);
        character = entity->GetCharacterComponent();
        sector = SceneNodePool::Get()->CreateNode(0);
        ASSERT_NE(sector, nullptr);
        sector->UpdateWorldMatrixChain();
        entity->SetWorldPosition(WorldPosition{sector, Vector3{}});
        character->SetMovementRowOverride(8, 0);
        character->SetRotation(Vector3{});
    }
    void TearDown() override
    {
        bus->RemoveListener(&log);
        DestroyWorldObject(interactions);
        DestroyWorldObject(bus);
        DestroyWorldObject(registry);
        g_playerController = nullptr;
        g_partySystem = nullptr;
        EntityFixture::TearDown();
        queries->DrainReleaseQueue();
        queries->Shutdown();
        g_collisionQueryManager = nullptr;
        DestroyWorldObject(queries);
        sector = nullptr;
        StopPhysics();
        pool.Stop();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }

    // A placed object: placement record with its kind (byte 4), linked id (byte 92) and part kind
    // (the word at the offset that byte 88 gives).
    void Place(uint32_t layoutId, uint32_t kind, uint32_t partKind, uint8_t flag = 0, uint32_t linked = 0,
               uint32_t mode = 0)
    {
        records.push_back(std::make_unique<std::vector<uint8_t>>(
            RecordBuilder(128).Word(1, kind).Word(22, 100).Word(23, linked).Word(25, partKind).Build()));
        PlacedObjectPart part;
        part.placementRecord = records.back()->data();
        part.partFlag = flag;
        part.mode = mode;
        registry->SetMainPart(layoutId, part);
    }
    // A static box of the half extents centred at the point, on layer 0 of world 0.
    void AddBox(const Vector3& centre, const Vector3& half)
    {
        boxes.push_back(std::make_unique<Box>());
        PhysicsWorldWriteAccess access(0);
        kit::Shape* shape = kit::MakeBox(kit::Vec4(half.x, half.y, half.z));
        shape->SetUserData(MakeShapeUserData(0, kLayer0Word));
        kit::BodyDesc d;
        d.shape = shape;
        d.userData = reinterpret_cast<uintptr_t>(boxes.back().get());
        d.position[0] = centre.x;
        d.position[1] = centre.y;
        d.position[2] = centre.z;
        access.GetWriter()->CreateBody(d, true);
        shape->RemoveReference();
    }
    // The candidate the interaction search holds: a point of the object 1 ahead at the height,
    // the object unrotated and its interaction direction +z.
    InteractionCandidate& Candidate(uint32_t layoutId, uint64_t flags, float height = 0.0f)
    {
        InteractionCandidate& candidate = character->interactionSearch.candidate;
        candidate = InteractionCandidate{};
        candidate.point = WorldPosition{sector, Vector3{0.0f, height, 1.0f}};
        candidate.layoutId = layoutId;
        candidate.direction = Vector3{0.0f, 0.0f, 1.0f};
        candidate.flags = flags;
        character->interactionSearch.hasCandidate = 1;
        return candidate;
    }
    void MakePlayer()
    {
        controller = std::make_unique<PlayerController>();
        g_playerController = controller.get();
        controller->controlledEntityId = character->entityId;
    }
    // Code of the last event 2015 (-1: none was sent).
    int64_t LastCode() const
    {
        for (auto it = log.events.rbegin(); it != log.events.rend(); ++it) {
            if (it->GetEventId() == CharacterComponent::kInteractionEvent) {
                EXPECT_EQ(it->GetParam(4), static_cast<int64_t>(character->entityId));
                return it->GetParam1();
            }
        }
        return -1;
    }

    JobWorkerPool pool;
    CollisionQueryManager* queries = nullptr;
    PlacedObjectRegistry* registry = nullptr;
    EventBus* bus = nullptr;
    InteractionManager* interactions = nullptr;
    EventLog log;
    std::unique_ptr<PlayerController> controller;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> records;
    std::vector<std::unique_ptr<Box>> boxes;
    CharacterComponent* character = nullptr;
    SceneNode* sector = nullptr;
};

TEST_F(CharacterTraversal, ALedgeMustRiseAtLeastOneAndAHalfAboveTheCharacter)
{
    // The ground under the character and a block whose near edge is 1 ahead.
    AddBox(Vector3{2.0f, -0.5f, 0.0f}, Vector3{6.0f, 0.5f, 0.9f});
    struct Case {
        float top;
        bool climbs;
    } cases[] = {{1.49f, false}, {1.5f, true}, {2.5f, true}};
    float blockX = 0.0f;
    for (const Case& k : cases) {
        // Each block stands in its own lane.
        AddBox(Vector3{blockX, k.top - 0.5f, 1.5f}, Vector3{0.4f, 0.5f, 0.5f});
        character->selfEntity->SetWorldPosition(WorldPosition{sector, Vector3{blockX, 0.0f, 0.0f}});
        InteractionCandidate& candidate = Candidate(kLedgeObject, InteractionCandidate::kClimb, k.top);
        candidate.point.local.x = blockX;
        CharacterComponent::TraversalTarget target;
        EXPECT_EQ(character->CanClimbLedge(Vector3{}, &target), k.climbs) << "ledge top " << k.top;
        if (k.climbs) {
            const Vector3 at = target.position.GetAbsolutePosition();
            EXPECT_NEAR(at.y, 0.0f, 1e-3f) << "the ground before the ledge";
            EXPECT_NEAR(at.z, 0.5f, 1e-3f);
        }
        blockX += 2.0f;
    }
    EXPECT_EQ(LastCode(), -1) << "not the player's character: no announcement";

    MakePlayer();
    CharacterComponent::TraversalTarget target;
    character->selfEntity->SetWorldPosition(WorldPosition{sector, Vector3{2.0f, 0.0f, 0.0f}});
    Candidate(kLedgeObject, InteractionCandidate::kClimb, 1.5f).point.local.x = 2.0f;
    EXPECT_TRUE(character->CanClimbLedge(Vector3{}, &target));
    EXPECT_EQ(LastCode(), 4);
    // A falling character goes for the ledge's edge at its own height.
    character->flags |= CharacterComponent::kFallingForced;
    EXPECT_TRUE(character->CanClimbLedge(Vector3{}, &target));
    EXPECT_NEAR(target.position.GetAbsolutePosition().z, 1.0f, 1e-4f);
    EXPECT_NEAR(target.position.GetAbsolutePosition().y, 0.0f, 1e-4f);
    character->flags &= ~CharacterComponent::kFallingForced;

    // Refusals before the rays: no climb offer, an object of another kind, a turned character.
    Candidate(kLedgeObject, 0, 1.5f).point.local.x = 2.0f;
    EXPECT_FALSE(character->CanClimbLedge(Vector3{}, &target));
    Candidate(kOtherObject, InteractionCandidate::kClimb, 1.5f).point.local.x = 2.0f;
    EXPECT_FALSE(character->CanClimbLedge(Vector3{}, &target));
    Candidate(kLedgeObject, InteractionCandidate::kClimb, 1.5f).point.local.x = 2.0f;
    character->SetRotation(Vector3{0.0f, 1.2f, 0.0f});
    EXPECT_FALSE(character->CanClimbLedge(Vector3{}, &target)) << "facing 69 degrees away";
}

TEST_F(CharacterTraversal, AGrabNeedsTheCandidateSeenLongEnoughAndAhead)
{
    LedgeDetector& detector = character->ledgeDetector;
    detector.enabled = 1;
    detector.hasCandidate = 1;
    character->yawMarkers[0] = 0.0f;
    auto ledgeAt = [&](float angleDegrees, float height) {
        const float a = angleDegrees * 3.14159265f / 180.0f;
        detector.candidate = WorldPosition{sector, Vector3{std::sin(a), height, std::cos(a)}};
    };
    struct Case {
        float seen, angle, height;
        bool grabs;
        const char* why;
    } cases[] = {
        {0.0332f, 0.0f, 1.0f, false, "seen exactly one frame"},
        {0.05f, 0.0f, 1.0f, true, "ahead"},
        {0.05f, 29.0f, 1.0f, true, "29 degrees off"},
        {0.05f, 31.0f, 1.0f, false, "31 degrees off"},
        {0.05f, 0.0f, 1.53f, true, "1.53 up"},
        {0.05f, 0.0f, 1.54f, false, "too high"},
    };
    for (const Case& k : cases) {
        detector.seenSeconds = k.seen;
        ledgeAt(k.angle, k.height);
        CharacterComponent::TraversalTarget target;
        EXPECT_EQ(character->CanGrabLedge(&target), k.grabs) << k.why;
        if (k.grabs) {
            EXPECT_EQ(target.flag, 0);
            EXPECT_FLOAT_EQ(target.position.local.y, k.height);
        }
    }
    character->yawMarkers[0] = -1000.0f;
    detector.seenSeconds = 1.0f;
    ledgeAt(0.0f, 1.0f);
    CharacterComponent::TraversalTarget target;
    EXPECT_FALSE(character->CanGrabLedge(&target)) << "no yaw marker";
}

TEST_F(CharacterTraversal, AVaultLandsBeyondTheCandidateUnlessTheObjectTilts)
{
    character->yawMarkers[0] = 0.0f;
    character->ledgeDetector.reach[1] = 3.0f;
    // An obstacle 1 ahead: its attach point on the ground, 1 high, 0.5 deep; the interaction
    // direction faces the approaching character.
    auto vaultCandidate = [&](float pitch) -> InteractionCandidate& {
        InteractionCandidate& candidate = Candidate(kLedgeObject, InteractionCandidate::kVaultable, 0.0f);
        candidate.attachPoint = WorldPosition{sector, Vector3{0.0f, 0.0f, 1.0f}};
        candidate.size = Vector3{2.0f, 1.0f, 0.5f};
        candidate.direction = Vector3{0.0f, 0.0f, -1.0f};
        candidate.rotation = Vector3{pitch, 0.0f, 0.0f};
        return candidate;
    };
    CharacterComponent::TraversalTarget straight;
    vaultCandidate(0.0f);
    ASSERT_TRUE(character->CanVault(Vector3{0.0f, 0.0f, 1.0f}, &straight));
    EXPECT_EQ(straight.flag, 1);
    const Vector3 landing = straight.position.GetAbsolutePosition();
    EXPECT_NEAR(landing.z, 2.0f, 1e-4f) << "2 x scale x depth beyond the candidate point";
    EXPECT_NEAR(landing.y, 1.0f, 1e-4f) << "on top of the obstacle";

    // Approached at 60 degrees the landing lies twice as far from the candidate point.
    CharacterComponent::TraversalTarget slanted;
    const float a = 60.0f * 3.14159265f / 180.0f;
    vaultCandidate(0.0f);
    ASSERT_TRUE(character->CanVault(Vector3{std::sin(a), 0.0f, std::cos(a)}, &slanted));
    const Vector3 far = slanted.position.GetAbsolutePosition();
    EXPECT_NEAR(std::sqrt(far.x * far.x + (far.z - 1.0f) * (far.z - 1.0f)), 2.0f, 1e-4f);
    EXPECT_NEAR(slanted.angle, a, 1e-4f);

    struct Case {
        float pitchDegrees;
        bool vaults;
    } cases[] = {{19.0f, true}, {21.0f, false}, {-21.0f, false}};
    for (const Case& k : cases) {
        vaultCandidate(k.pitchDegrees * 3.14159265f / 180.0f);
        CharacterComponent::TraversalTarget target;
        EXPECT_EQ(character->CanVault(Vector3{0.0f, 0.0f, 1.0f}, &target), k.vaults) << k.pitchDegrees;
    }
    vaultCandidate(0.0f);
    character->ledgeDetector.reach[1] = 1.0f;
    CharacterComponent::TraversalTarget target;
    EXPECT_FALSE(character->CanVault(Vector3{0.0f, 0.0f, 1.0f}, &target)) << "out of reach";
}

TEST_F(CharacterTraversal, ThePlayersInteractionsAreAnnouncedWithTheirCodes)
{
    MakePlayer();
    const Vector3 none{};
    uint32_t layout = 0;
    // Generic interactions by type (flag bits 2..4).
    struct Case {
        uint32_t type;
        int64_t code;
    } cases[] = {{2, 7}, {3, 6}, {4, 5}};
    for (const Case& k : cases) {
        Candidate(kLedgeObject, uint64_t(1) << k.type);
        layout = 0;
        EXPECT_TRUE(character->CanUseInteraction(none, &layout, k.type)) << k.type;
        EXPECT_EQ(layout, kLedgeObject);
        EXPECT_EQ(LastCode(), k.code) << k.type;
    }
    // Kind 119 answers its code by the part's flag and announces as type 2.
    Candidate(kKind119Object, InteractionCandidate::kKind119);
    uint32_t code = 0;
    EXPECT_TRUE(character->CanUseKind119(none, &layout, &code));
    EXPECT_EQ(code, 26u);
    EXPECT_EQ(LastCode(), 7);
    // Kind 117 with its linked object's mode.
    Candidate(kKind117Object, InteractionCandidate::kKind117);
    uint8_t byte = 0;
    EXPECT_TRUE(character->CanUseKind117(none, &layout, &byte));
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(layout, kKind117Object);
    EXPECT_EQ(LastCode(), 8);
    // An interaction point.
    InteractionCandidate& point = Candidate(kLedgeObject, InteractionCandidate::kInteractionPoint);
    point.hasInteractionPoint = 1;
    point.interactionPoint = WorldPosition{sector, Vector3{0.0f, 0.0f, 2.0f}};
    point.interactionPair[0] = 4;
    point.interactionPair[1] = 9;
    point.interactionYaw = 3.14159265f;
    WorldPosition at;
    uint32_t pair[2] = {};
    float yaw = 0.0f;
    EXPECT_TRUE(character->CanUseInteractionPoint(none, &layout, &at, pair, &yaw, &byte));
    EXPECT_EQ(LastCode(), 3);
    EXPECT_EQ(pair[1], 9u);
    EXPECT_FLOAT_EQ(at.local.z, 2.0f);
    EXPECT_EQ(byte, 1);
}

TEST_F(CharacterTraversal, PermissionOneAnnouncesAndRefusesTwoRefusesSilently)
{
    MakePlayer();
    uint32_t layout = 0;
    Candidate(kLedgeObject, uint64_t(1) << 3);
    interactions->SetPermission(kLedgeObject, InteractionManager::kRefusedAnnounced);
    EXPECT_FALSE(character->CanUseInteraction(Vector3{}, &layout, 3));
    EXPECT_EQ(LastCode(), 6);
    log.events.clear();
    interactions->SetPermission(kLedgeObject, InteractionManager::kRefused);
    EXPECT_FALSE(character->CanUseInteraction(Vector3{}, &layout, 3));
    EXPECT_EQ(LastCode(), -1);

    // Another character asks nobody and is told nothing.
    g_playerController->controlledEntityId = 0;
    layout = 0;
    EXPECT_TRUE(character->CanUseInteraction(Vector3{}, &layout, 3));
    EXPECT_EQ(layout, 0u) << "the layout id is the player's";
    EXPECT_EQ(LastCode(), -1);
}

TEST_F(CharacterTraversal, InteractionsNeedTheCandidateSquareAndInView)
{
    uint32_t layout = 0;
    InteractionCandidate& candidate = Candidate(kLedgeObject, uint64_t(1) << 2);
    EXPECT_TRUE(character->CanUseInteraction(Vector3{}, &layout, 2));
    EXPECT_FALSE(character->CanUseInteraction(Vector3{}, &layout, 3)) << "type 3 is not offered";
    EXPECT_FALSE(character->CanUseInteraction(Vector3{1.0f, 0.0f, 0.0f}, &layout, 2)) << "input 90 degrees off";
    candidate.rotation = Vector3{0.0f, 0.2f, 0.0f};
    EXPECT_FALSE(character->CanUseInteraction(Vector3{}, &layout, 2)) << "the object is turned 0.2 off its direction";
    candidate.rotation = Vector3{0.0f, 3.14159265f, 0.0f};
    EXPECT_TRUE(character->CanUseInteraction(Vector3{}, &layout, 2)) << "antiparallel counts";
    candidate.layoutId = kOtherObject;
    EXPECT_FALSE(character->CanUseInteraction(Vector3{}, &layout, 2));
    character->interactionSearch.hasCandidate = 0;
    EXPECT_FALSE(character->CanUseInteraction(Vector3{}, &layout, 2));
}

}  // namespace
