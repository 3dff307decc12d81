#include "entity/actor/ActionCommandSource.h"

#include <bit>

#include "entity/actor/CurrentAction.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/EntityManager.h"
#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "gameplay/BattleActionRequest.h"

ActionCommandSource::~ActionCommandSource()
{
    SetTargetPoint(nullptr);
}

void ActionCommandSource::SetTargetPoint(TargetPoint* point)
{
    AssignCounted(m_targetPoint, point);
}

void ActionCommandSource::FillRequest(BattleActionRequest& request) const
{
    request.positionData[0] = actionId;
    request.positionData[1] = std::bit_cast<uint32_t>(parameters[0]);
    request.lastValue = value;
    request.parameters[1] = std::bit_cast<uint32_t>(parameters[1]);
    request.parameters[6] = std::bit_cast<uint32_t>(parameters[2]);
    if (flag != 0) {
        request.parameters[11] |= kFlagParameterBit;
    }
    if (m_targetPoint != nullptr) {
        request.SetTarget(m_targetPoint);
        return;
    }
    if (position.sector == nullptr || g_targetPointManager == nullptr) {
        return;
    }
    if (TargetPoint* point = g_targetPointManager->Create()) {
        point->SetKind(TargetPoint::kFixed);
        point->SetWorldPosition(position);
        request.SetTarget(point);
        point->Release();  // the request holds it now
    }
}

void ActionCommandSource::AssignToAction(CurrentAction& action) const
{
    action.command.Reset();
    action.command.SetCommandRow(ActionCommand::FindDefaultCommandRow());
    BattleActionRequest request;
    request.actionRowId = kGenericActionRow;
    FillRequest(request);
    action.command.Assign(request);
}

void ActionCommandSource::Issue(ActionRequestComponent* component) const
{
    if (component == nullptr) {
        return;
    }
    if (CurrentAction* action = component->GetCurrentAction()) {
        AssignToAction(*action);
        return;
    }
    BattleActionRequest request;
    request.actionRowId = kGenericActionRow;
    FillRequest(request);
    component->SetPendingRequest(request, false);
}

bool ActionCommandSource::IsRunningOn(EntityId entity) const
{
    // The answer needs the character's state and character components; until those carry the
    // running battle action and the special value, no entity is known to run the act.
    if (entity == 0 || g_entityManager == nullptr || g_entityManager->FindEntity(entity) == nullptr) {
        return false;
    }
    return false;
}

uint32_t GetAiCombatModeValue(EntityId)
{
    // The AI combat component has no mode and values yet: as without the component.
    return 0;
}
