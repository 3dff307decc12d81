#pragma once
// DestructibleComponent (component type 43): makes a world object breakable. Its durability and
// damage stages come from the durability row (data table 367) that the model-set build gives it;
// hits of attacks and breakers lower the durability, and each stage reached switches the model
// set's variant to the stage number, tells the listeners and, while the online layer runs, is
// reported to the progress queue. Main thread (frame phases and combat callbacks).
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"
#include "gameplay/HitReceiver.h"
#include "story/ProgressSnapshot.h"

class AttackVolume;
class DeltaTimer;
struct DataRow;

// Told of the hits and stages of a destructible (scripts register them).
class DestructibleListener {
public:
    virtual ~DestructibleListener() = default;
    virtual void OnHit(uint32_t entityId, uint32_t damageKind) = 0;
    virtual void OnStage(uint32_t entityId, uint32_t damageKind, uint32_t stage) = 0;
};

// The progress report of a stage reached: whether the player's character caused it.
class DestructionReport final : public ProgressReport {
public:
    static constexpr uint32_t kKind = 56;
    explicit DestructionReport(bool byPlayer) : byPlayer(byPlayer ? 1 : 0) {}
    uint32_t GetKind() const override { return kKind; }
    uint8_t byPlayer;
};

class DestructibleComponent final : public TypedComponent<DestructibleComponent> {
public:
    static constexpr uint32_t kMaxListeners = 8;
    static constexpr uint32_t kDurabilityTable = 367;
    static constexpr uint32_t kStageKindsTable = 548;
    static constexpr uint32_t kDamageKindTable = 715;
    static constexpr uint32_t kFirstStage = 2;
    static constexpr int32_t kBreakAtOnceDamage = 99999;
    static constexpr int32_t kBreakerDamage = 9999;
    // Attack row bytes: break at once, damage kind (column 13), damage factor (column 54).
    static constexpr uint32_t kAttackBreakByte = 261;
    static constexpr uint32_t kAttackKindAt = 52;
    static constexpr uint32_t kAttackFactorAt = 216;

    // The durability row (null: indestructible) and the durability from its column 1.
    void SetDurabilityRow(const DataRow* row);
    const DataRow* GetDurabilityRow() const { return m_durabilityRow; }

    // A hit of an attack (hit kind 7): refused (false) when the hit history has seen the attack;
    // otherwise the damage is applied when both rows exist, and true answered.
    bool ApplyHit(const AttackVolume& attack);
    // 99999 when the attack row's byte 261 is set; else base x factor / 100, or 100 when the
    // product is below 10000 (base 100, or the player's stats for attacks with flag bit 0).
    static int32_t ComputeDamage(const AttackVolume& attack);
    // The stage logic: listeners hear the hit; the durability drops once by the damage (at most
    // what is left) for the first stage whose kinds hold the damage kind; the last stage whose
    // threshold is reached becomes the stage reached.
    void ApplyDamage(int32_t damage, uint32_t damageKind, bool byPlayer);

    // Appended once each while fewer than 8 listen; removal moves later listeners up.
    bool AddListener(DestructibleListener* listener);
    void RemoveListener(DestructibleListener* listener);
    uint32_t GetListenerCount() const { return static_cast<uint32_t>(m_listenerCount); }

    // The frame's step: the hit history is updated; a requested break applies 9999 of kind 1.
    void Update(const DeltaTimer& timer);
    void RequestBreak() { breakRequested = 1; }

    uint8_t stageReached = 0;
    uint8_t breakRequested = 0;
    uint32_t lastKind = 0;
    int32_t durability = 0;

private:
    void SwitchVariant(uint32_t stage, bool fade);
    void ReportStage(bool byPlayer);

    const DataRow* m_durabilityRow = nullptr;
    HitReceiver m_hitHistory;
    uint64_t m_listenerCount = 0;
    DestructibleListener* m_listeners[kMaxListeners] = {};
};

// The manager of type 43: its frame step updates every component of the live list with the
// frame timer scaled by its entity's time scale.
class DestructibleComponentManager final : public PooledComponentManager<DestructibleComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    void UpdatePhase(DeltaTimer& timer);
};
