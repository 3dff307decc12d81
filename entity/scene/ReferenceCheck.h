#pragma once
// Reference check functors: scripts ask whether the objects a script node refers to are done
// (finished, with the weapon drawn, free to act) by walking the node's references with a check.
// A check looks at one EntityReference at a time and answers whether it is done and whether the
// walk goes on; its quantifier makes the walk answer "any is done" (0: go on while not done),
// "all are done" (1: go on while done) or visit every reference (2). Made by the caller for one
// walk; main thread only.
#include <cstdint>

#include "entity/core/EntityReference.h"

class EntityHandle;
class ScriptInstanceTable;

struct ReferenceCheckResult {
    bool done = false;
    bool goOn = false;
};

class ReferenceCheck {
public:
    // What a finished script instance counts as.
    static constexpr int32_t kFinishedIsDone = 0;
    static constexpr int32_t kFinishedIsNotDone = 1;
    static constexpr int32_t kStopWhenDone = 0;
    static constexpr int32_t kStopWhenNotDone = 1;
    static constexpr int32_t kVisitAll = 2;

    // `instances` is the script runtime's instance table (null: no instance is finished).
    ReferenceCheck(int32_t mode, int32_t quantifier, const ScriptInstanceTable* instances) :
        m_instances(instances), m_mode(mode), m_quantifier(quantifier)
    {
    }
    virtual ~ReferenceCheck() = default;

    // Checks one reference: a finished instance answers by the mode (other modes keep the last
    // result); otherwise the reference is resolved by its kind and its entity tested.
    void Check(ReferenceCheckResult* out, const EntityReference& reference);

    bool IsDone() const { return m_done; }
    bool GoesOn() const { return m_goOn; }

protected:
    virtual bool TestEntity(EntityHandle& handle) const = 0;

private:
    void SetResult(bool done);

    const ScriptInstanceTable* m_instances;
    int32_t m_mode;
    int32_t m_quantifier;
    bool m_done = false;
    bool m_goOn = false;
};

// The entity is active and its combat component has the weapon drawn (mode 2 or 3).
class WeaponDrawnReferenceCheck final : public ReferenceCheck {
public:
    using ReferenceCheck::ReferenceCheck;

protected:
    bool TestEntity(EntityHandle& handle) const override;
};

// The entity has its combat component and is free to act.
class FreeToActReferenceCheck final : public ReferenceCheck {
public:
    using ReferenceCheck::ReferenceCheck;

protected:
    bool TestEntity(EntityHandle& handle) const override;
};

// The entity is free to act whatever its targets.
class FreeToActTargetlessCheck final : public ReferenceCheck {
public:
    using ReferenceCheck::ReferenceCheck;

protected:
    bool TestEntity(EntityHandle& handle) const override;
};

// The entity is strictly free to act, or any entity counts when `acceptAny` is set.
class StrictFreeToActReferenceCheck final : public ReferenceCheck {
public:
    StrictFreeToActReferenceCheck(int32_t mode, int32_t quantifier, const ScriptInstanceTable* instances,
                                  bool acceptAny) :
        ReferenceCheck(mode, quantifier, instances), m_acceptAny(acceptAny)
    {
    }

protected:
    bool TestEntity(EntityHandle& handle) const override;

private:
    bool m_acceptAny;
};

// What decides whether a character is free to act, gathered from its components.
struct FreeToActFacts {
    bool hasComponents = false;  // action-request, character and AI combat components
    bool active = false;
    bool requestLocked = false;
    bool characterFlag = false;  // character flag 0x4000000
    bool firstTargetUsable = false;  // its combat component lists a target and the first is usable
    bool holdsOrder = false;
    bool hasState = false;
    int32_t stateKind = 0;
};

bool EvaluateFreeToAct(const FreeToActFacts& facts, bool strict, bool ignoreTargets);
// The facts of the handle's entity.
FreeToActFacts GatherFreeToActFacts(EntityHandle& handle);
bool IsEntityFreeToAct(EntityHandle& handle, bool strict, bool ignoreTargets);
