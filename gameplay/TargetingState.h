#pragma once
// TargetingState: the lock-on targeting of a character, embedded in its behaviour-module
// component: its owner, the owner's combat component, its parameter row (data table 327), seven
// counted target references and the previous target. The player-control subsystem fills in the
// targeting; the component sets the references and asks for the steps below. Main thread.
#include <cstdint>

class CharacterCombatComponent;
class Entity;
class TargetPoint;
struct DataRow;

class TargetingState {
public:
    static constexpr uint32_t kTargetCount = 7;

    TargetingState() = default;
    ~TargetingState() { Shutdown(); }
    TargetingState(const TargetingState&) = delete;
    TargetingState& operator=(const TargetingState&) = delete;

    // Each of the seven references takes the point (a reference each; the previous ones are
    // released), then the state re-evaluates.
    void SeedTargets(TargetPoint* point);
    TargetPoint* GetTarget(uint32_t i) const { return i < kTargetCount ? m_targets[i] : nullptr; }
    // The target aimed at before the current one (null: none).
    TargetPoint* GetPrevious() const { return m_previous; }
    void SetPrevious(TargetPoint* point);
    void ClearPrevious() { SetPrevious(nullptr); }
    // Releases every reference.
    void Shutdown();
    // Whether a probe attack of that attacker counts for the targeting: every attacker but the
    // excluded entity.
    bool AcceptsProbe(uint32_t attackerId) const { return attackerId == 0 || attackerId != excludedEntityId; }
    // Whether the targeting leaves the entity out (the excluded entity; never entity 0).
    bool Excludes(uint32_t entityId) const { return entityId != 0 && entityId == excludedEntityId; }
    uint32_t excludedEntityId = 0;
    // What the player's control writes: the entity of the lock-on target point and the effective
    // target (0: none).
    uint32_t lockOnTargetId = 0;
    uint32_t effectiveTargetId = 0;
    // How often the state re-evaluated after its references changed.
    uint32_t GetEvaluationCount() const { return m_evaluations; }

    Entity* owner = nullptr;
    CharacterCombatComponent* combat = nullptr;
    const DataRow* parameterRow = nullptr;

private:
    TargetPoint* m_targets[kTargetCount] = {};
    TargetPoint* m_previous = nullptr;
    uint32_t m_evaluations = 0;
};
