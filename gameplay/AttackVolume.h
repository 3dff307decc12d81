#pragma once
// AttackVolume: one live attack of a character, shared by counted references (the attacker's
// attack list, the hit detection). Volumes come from an AttackVolumePool, which keeps them on its
// live list; the last release takes a volume off that list and frees it through the pool.
// References may be dropped on any thread; the pool's list is locked.
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gameplay/WeaponStats.h"
#include "platform/core/RefCountedObject.h"
#include "platform/scene/WorldPosition.h"

class AttackVolumePool;
class CollisionBody;
struct DataRow;

// Who attacks with which rows: the attacker's snapshot, the making action, an owner treated like
// the attacker, a serial and the rows of data table 32 (the base row and an override that
// replaces it while set).
struct AttackData {
    // Flags.
    static constexpr uint32_t kStartedAirborne = 0x8;

    WeaponStats stats;
    uint32_t rowId = 0;  // the attack row id the base row was asked for
    uint32_t actionId = 0;
    uint32_t ownerId = 0;
    uint32_t actionVariant = 0;
    uint32_t serial = 0;
    uint32_t flags = 0;
    const DataRow* base = nullptr;
    const DataRow* override = nullptr;
    // The row in use.
    const DataRow* GetRow() const { return override != nullptr ? override : base; }
    // The base row becomes row (rowIdValue, 0) of data table 32 (none without the table) and the
    // action id is kept; a record without a serial takes the next one of the program-wide
    // counter, which skips 0.
    void SetRow(uint32_t rowIdValue, uint32_t actionIdValue);
};

// What a catch attack carries: its row, the widest angle (radians) from the victim's forward
// direction it catches from, and two values the victim records.
struct CatchRecord {
    const DataRow* row = nullptr;
    float maxAngle = 0.0f;
    uint32_t values[2] = {};
};

// The object that attacks (kind 0: none; 13 carries a catch record) and where it is.
struct AttackingObject {
    static constexpr uint32_t kCatchKind = 13;
    uint32_t kind = 0;
    CatchRecord catchRecord;
    WorldPosition position;
};


class AttackVolume final : public RefCountedObject {
public:
    static constexpr uint32_t kMaxBodies = 64;
    // Flags.
    static constexpr uint32_t kMayTestCategory29 = 0x10;

    // A body of the attack: the tag is an attack row id whose row governs the body's hits (0:
    // none), the bind id the binding it came with (0: none).
    struct Body {
        CollisionBody* body = nullptr;
        uint32_t tag = 0;
        uint32_t bindId = 0;
    };

    explicit AttackVolume(AttackVolumePool* pool) : m_pool(pool) {}

    // The stomp attack row whose bodies the player's character grows with item 100614.
    static constexpr uint32_t kStompAttackRow = 240;
    static constexpr uint32_t kStompItem = 100614;
    static constexpr float kStompItemScale = 1.2f;

    // A body that already belongs to an attack is left alone (false); otherwise the body is the
    // attack's and its collision layer 0 is enabled. The player's character's bodies of the stomp
    // row take scale 1.2 while item 100614 is equipped, else 1.0. A full list refuses the body.
    bool AttachBody(CollisionBody* body, uint32_t tag, uint32_t bindId = 0);
    // The body leaves the attack (its layer 0 disabled); later bodies move up. False when the
    // body is not the attack's.
    bool DetachBody(CollisionBody* body);
    void DetachAllBodies();
    // Detaches the bodies attached with that bind id; answers how many.
    uint32_t DetachBound(uint32_t bindId);
    uint32_t GetBodyCount() const { return static_cast<uint32_t>(m_bodies.size()); }
    const Body& GetBody(uint32_t i) const { return m_bodies[i]; }

    // The number unique among live attacks by which hit histories know the attack.
    uint32_t slotNumber = 0;
    uint32_t flags = 0;

    // The per-target hit count, reset when the attacker lets the volume go.
    uint32_t perTargetCount = 0;

    // Kinds 1 to 3 hit, 4 pushes, 6 probes, 7 aims at a non-character target, 8 catches.
    uint32_t kind = 0;
    AttackData data;
    uint32_t attackerId = 0;
    // When not 0, the only entity the attack may strike (the attacker's target when the attack
    // row asked for it at creation).
    uint32_t exclusiveTargetId = 0;
    // The entity whose effects show the hit (0: the attacker's).
    uint32_t effectOwnerId = 0;
    // Where the attack started, and where it hit when it knows.
    WorldPosition origin;
    bool hasHitPosition = false;
    WorldPosition hitPosition;
    AttackingObject attackingObject;

protected:
    // The bodies go back, the hit detection forgets the attack, and the pool takes it back.
    void Destroy() override;

private:
    AttackVolumePool* m_pool;
    std::vector<Body> m_bodies;
};

// The volumes of one hit detection, and which attack each collision body belongs to.
class AttackVolumePool {
public:
    explicit AttackVolumePool(uint32_t capacity = UINT32_MAX) : m_capacity(capacity) {}
    ~AttackVolumePool();
    AttackVolumePool(const AttackVolumePool&) = delete;
    AttackVolumePool& operator=(const AttackVolumePool&) = delete;

    // A new volume with one reference for the caller, on the live list; null without memory or
    // when the pool's capacity is live.
    AttackVolume* Create();
    uint32_t GetLiveCount() const;
    // The attack the body belongs to, or null.
    AttackVolume* FindBodyAttack(const CollisionBody* body) const;

private:
    friend class AttackVolume;
    void Free(AttackVolume* volume);
    // The body becomes the volume's unless it is another's; false then.
    bool ClaimBody(CollisionBody* body, AttackVolume* volume);
    void ReleaseBody(const CollisionBody* body);

    mutable std::mutex m_lock;
    std::unordered_set<AttackVolume*> m_live;
    std::unordered_map<const CollisionBody*, AttackVolume*> m_bodyOwners;
    uint32_t m_capacity;
};
