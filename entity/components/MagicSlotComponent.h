#pragma once
// MagicSlotComponent (component type 45): the magic a player-side character owns while it is in
// play: up to 8 held magic objects (status effect 14 while 2 or more are held), 9 counted ones,
// 18 aimed slots launched one after another, 8 charge entries, the 32 points of a path a battle
// action records and one summoned entity with its sphere. The magic behaviours fill the lists;
// the player's action execution asks for action variants, starts launches and triggers charges;
// the component cleans its magic up when the character's situation changes. Main thread; the
// component holds no reference on the magic objects it lists (their holders own them).
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"
#include "platform/scene/WorldPosition.h"

class AttachedCollisionObject;
class DeltaTimer;
class MagicObject;

// An aimed slot of a magic behaviour, as far as the component reads and writes it.
struct MagicSlot {
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kAimed = 1;
    static constexpr uint32_t kLaunched = 2;
    static constexpr uint32_t kFinished = 7;

    MagicObject* magic = nullptr;
    uint32_t targetId = 0;
    uint32_t state = kFree;
    float launchTimer = 0.0f;
    uint32_t clearedAtLaunch = 0;
    int64_t finishData = 0;
};

struct MagicCharge {
    MagicObject* magic = nullptr;
    uint8_t value = 0;
    uint8_t keep = 0;
    uint8_t active = 1;
    uint8_t triggered = 0;
};

class MagicSlotComponent final : public TypedComponent<MagicSlotComponent> {
public:
    static constexpr uint32_t kHeldCount = 8;
    static constexpr uint32_t kCountedCount = 9;
    static constexpr uint32_t kSlotCount = 18;
    static constexpr uint32_t kChargeCount = 8;
    static constexpr uint32_t kRecordCount = 32;
    static constexpr uint32_t kHeldStatus = 14;
    static constexpr uint32_t kLaunchAction = 10181;
    static constexpr uint32_t kChargeAction = 10167;
    static constexpr uint32_t kLaunchLog = 159;
    static constexpr uint32_t kChargeLog = 218;
    static constexpr uint32_t kSummonOrigin = 0x100032Eu;

    MagicSlotComponent() = default;
    ~MagicSlotComponent() override;

    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    // Held magic: a ninth finishes and drops the oldest first; the new count.
    uint32_t AddHeld(MagicObject* magic);
    void ReleaseTwoHeld();
    void ReleaseAllHeld();
    uint32_t AddCounted(MagicObject* magic);
    // Aimed slots (false when 18 are held) and charges (false when 8 are held).
    bool AddSlot(MagicSlot* slot);
    void RemoveSlot(MagicSlot* slot);
    bool AddCharge(const MagicCharge& charge);
    // Distinct targets aimed at (false when 18 are held or the id is there already).
    bool AddTargeted(uint32_t entityId);
    // The battle action's path points (nothing is added when 32 are held).
    void AddRecord(const WorldPosition& point);
    void ClearRecords() { m_recordCount = 0; }
    bool GetLastRecord(WorldPosition* out) const;

    uint32_t Summon(const WorldPosition& position, const float rotation[3]);
    void AttachSphere();
    void RemoveSphere();
    bool IsForeignCharacterInSphere() const;

    // Whether action 10181 started; see the source.
    bool StartLaunch();
    bool AreSlotsReady() const;
    bool AreSlotsFinished() const;
    bool HasActiveCharge() const;
    void TriggerCharges();
    uint32_t SubstituteAction(uint32_t actionId) const;
    uint32_t BaseAction(uint32_t actionId) const;
    // The equipped sets now provide the `count` ids of `provided`.
    void OnAbilitySetsChanged(const uint32_t* provided, uint32_t count);
    void Update(const DeltaTimer& timer);

    uint32_t GetHeldCount() const { return m_heldCount; }
    MagicObject* GetHeld(uint32_t i) const { return i < m_heldCount ? m_held[i] : nullptr; }
    uint32_t GetCountedCount() const { return m_countedCount; }
    MagicObject* GetCounted(uint32_t i) const { return i < m_countedCount ? m_counted[i] : nullptr; }
    uint32_t GetSlotCount() const { return m_slotCount; }
    uint32_t GetChargeCount() const { return m_chargeCount; }
    const MagicCharge& GetCharge(uint32_t i) const { return m_charges[i]; }
    MagicCharge& GetCharge(uint32_t i) { return m_charges[i]; }
    uint32_t GetTargetedCount() const { return m_targetedCount; }
    uint32_t GetRecordCount() const { return m_recordCount; }
    uint32_t GetOwnerId() const { return m_ownerId; }
    bool IsLaunching() const { return m_launching != 0; }

    // Bit 0: send resume (105) at the next update; bit 1: send suspend (104).
    uint32_t suspendRequests = 0;
    uint32_t summonedId = 0;
    AttachedCollisionObject* summonSphere = nullptr;
    float sphereRadius = 0.0f;
    float summonTimer = 0.0f;
    float sphereHeight = 0.0f;
    uint8_t partsMarked = 0;
    uint8_t sphereRequested = 0;
    uint8_t sphereByte = 0;
    uint8_t summonPending = 0;
    uint8_t removeRequested = 0;
    uint8_t summonByte = 0;
    float auraTimer = 0.0f;
    uint8_t auraHold = 0;

private:
    static void OnSummonCreated(void* target, const void* boundData, Entity* entity, const EntityCreateInfo& request);
    void DropHeld(uint32_t index);
    void DropCharge(uint32_t index);
    void DestroySummoned();
    void PlayOwnerAction(uint32_t actionId, bool* started) const;

    MagicObject* m_held[kHeldCount] = {};
    uint32_t m_heldCount = 0;
    uint32_t m_ownerId = 0;
    WorldPosition m_records[kRecordCount];
    uint32_t m_recordCount = 0;
    MagicObject* m_counted[kCountedCount] = {};
    uint32_t m_countedCount = 0;
    MagicSlot* m_slots[kSlotCount] = {};
    uint32_t m_slotCount = 0;
    uint32_t m_targeted[kSlotCount] = {};
    uint32_t m_targetedCount = 0;
    uint8_t m_launching = 0;
    MagicCharge m_charges[kChargeCount];
    uint32_t m_chargeCount = 0;
    uint32_t m_ownerIdCopy = 0;
};

// Posts a log line (a row of data table 983): shown when the player controller's log flag is set
// and the log screen has widgets, and kept in the player controller's last 16 either way.
void PostLogEntry(uint32_t id);

// The manager of type 45 (pool of 4): characters whose row (data table 26) has column 22 equal
// to 1 get the component; its frame step updates every component.
class MagicSlotComponentManager final : public PooledComponentManager<MagicSlotComponent> {
public:
    static constexpr uint32_t kMagicSlotColumn = 22;

    using PooledComponentManager::PooledComponentManager;
    ~MagicSlotComponentManager() override;

    bool Initialize() override;
    void Release() override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void UpdatePhase(DeltaTimer& timer);
};

// Binds the manager to its row (the game assembly, before an entity manager is made).
void RegisterMagicSlotComponentClasses();
