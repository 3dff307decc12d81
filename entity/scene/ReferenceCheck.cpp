#include "entity/scene/ReferenceCheck.h"

#include "ai/AiCombatComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityHandle.h"
#include "entity/core/StandInComponents.h"
#include "entity/scene/ScriptInstanceTable.h"
#include "game/services/TargetPoint.h"

namespace {

constexpr uint64_t kCharacterTargetBoundFlag = 0x4000000;
constexpr int32_t kOrderedStateKind = 6;

}  // namespace

void ReferenceCheck::SetResult(bool done)
{
    m_done = done;
    m_goOn = done ? (m_quantifier == kStopWhenNotDone || m_quantifier == kVisitAll)
                  : (m_quantifier == kStopWhenDone || m_quantifier == kVisitAll);
}

void ReferenceCheck::Check(ReferenceCheckResult* out, const EntityReference& reference)
{
    if (m_instances != nullptr && m_instances->IsReferenceFinished(reference)) {
        if (m_mode == kFinishedIsDone) {
            SetResult(true);
        } else if (m_mode == kFinishedIsNotDone) {
            SetResult(false);
        }
        *out = {m_done, m_goOn};
        return;
    }
    SetResult(false);
    // Every kind of reference resolves its own way (layout id, placed-object handle, party row).
    EntityHandleRef handle;
    EntityReference::Resolve(reference, &handle);
    if (handle.IsValid() && TestEntity(*handle.Get())) {
        SetResult(true);
    }
    *out = {m_done, m_goOn};
}

bool WeaponDrawnReferenceCheck::TestEntity(EntityHandle& handle) const
{
    Entity* entity = handle.GetEntity();
    CharacterCombatComponent* combat = handle.GetCharacterCombatComponent();
    return entity != nullptr && entity->HasFlag(kEntityActive) && combat != nullptr && combat->IsArmed();
}

bool FreeToActReferenceCheck::TestEntity(EntityHandle& handle) const
{
    return handle.GetCharacterCombatComponent() != nullptr && IsEntityFreeToAct(handle, false, false);
}

bool FreeToActTargetlessCheck::TestEntity(EntityHandle& handle) const
{
    return IsEntityFreeToAct(handle, false, true);
}

bool StrictFreeToActReferenceCheck::TestEntity(EntityHandle& handle) const
{
    return m_acceptAny || IsEntityFreeToAct(handle, true, false);
}

bool EvaluateFreeToAct(const FreeToActFacts& facts, bool strict, bool ignoreTargets)
{
    if (!facts.hasComponents || !facts.active || facts.requestLocked) {
        return false;
    }
    if (facts.characterFlag && (strict || !facts.firstTargetUsable)) {
        return false;
    }
    if (!facts.holdsOrder && (!facts.hasState || facts.stateKind != kOrderedStateKind)) {
        return true;
    }
    return !strict && !ignoreTargets && facts.firstTargetUsable;
}

FreeToActFacts GatherFreeToActFacts(EntityHandle& handle)
{
    FreeToActFacts facts;
    Entity* entity = handle.GetEntity();
    ActionRequestComponent* requests = handle.GetActionRequestComponent();
    CharacterComponent* character = handle.GetCharacterComponent();
    AiCombatComponent* ai = handle.GetAiCombatComponent();
    facts.hasComponents = entity != nullptr && requests != nullptr && character != nullptr && ai != nullptr;
    if (!facts.hasComponents) {
        return facts;
    }
    facts.active = entity->HasFlag(kEntityActive);
    facts.requestLocked = requests->lockByte != 0;
    facts.characterFlag = (character->flags & kCharacterTargetBoundFlag) != 0;
    CharacterCombatComponent* combat = handle.GetCharacterCombatComponent();
    const TargetPoint* first = combat != nullptr ? combat->GetTargetPoint(0) : nullptr;
    facts.firstTargetUsable = first != nullptr && first->IsUsable();
    facts.holdsOrder = ai->holdsOrder;
    facts.hasState = ai->hasState;
    facts.stateKind = ai->stateKind;
    return facts;
}

bool IsEntityFreeToAct(EntityHandle& handle, bool strict, bool ignoreTargets)
{
    return EvaluateFreeToAct(GatherFreeToActFacts(handle), strict, ignoreTargets);
}
