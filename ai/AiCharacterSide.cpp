#include "ai/AiCharacterSide.h"

#include "ai/AiCombatComponent.h"
#include "ai/AiGroupRegistry.h"
#include "ai/AiQueryDirector.h"
#include "entity/core/Entity.h"
#include "game/services/TargetPoint.h"

namespace {

// The task a character says farewell through, and the counter task's row of data table 49.
constexpr uint32_t kFarewellTaskKind = 3;
constexpr uint32_t kCounterTaskRow = 4;

}  // namespace

bool AiCharacterSide::FindGroupOfMember(uint32_t entityId, bool* engaged) const
{
    const AiGroup* group = g_aiGroupRegistry != nullptr ? g_aiGroupRegistry->FindGroupOfMember(entityId) : nullptr;
    if (engaged != nullptr) {
        *engaged = group != nullptr && group->engaged != 0;
    }
    return group != nullptr;
}

void AiCharacterSide::EngageGroupOf(uint32_t entityId) const
{
    AiGroup* group = g_aiGroupRegistry != nullptr ? g_aiGroupRegistry->FindGroupOfMember(entityId) : nullptr;
    if (group != nullptr && group->engaged == 0) {
        group->EngageAll();
    }
}

void AiCharacterSide::ResetDecision(Entity& entity) const
{
    if (auto* ai = entity.Get<AiCombatComponent>()) {
        ai->ResetDecision();
    }
}

void AiCharacterSide::SetFarewell(Entity& entity, uint32_t value) const
{
    auto* ai = entity.Get<AiCombatComponent>();
    if (AiTask* task = ai != nullptr ? ai->FindRunningTask(kFarewellTaskKind) : nullptr) {
        task->farewellValue = value;
    }
}

uint32_t AiCharacterSide::GetCombatState(Entity& entity) const
{
    const auto* ai = entity.Get<AiCombatComponent>();
    return ai != nullptr ? ai->combatState : 0;
}

void AiCharacterSide::StartCounterTask(Entity& entity, TargetPoint* target) const
{
    if (auto* ai = entity.Get<AiCombatComponent>()) {
        ai->ResetDecision();
        (void)ai->StartTask(kCounterTaskRow, target != nullptr ? target->GetEntity() : 0);
    }
}

void AiCharacterSide::RegisterReward(uint32_t rewardId) const
{
    if (g_aiQueryDirector != nullptr) {
        g_aiQueryDirector->AddPendingReward(rewardId);
    }
}

void AiCharacterSide::QueueDropPlacement(uint32_t entityId, uint32_t rewardId) const
{
    if (g_aiQueryDirector != nullptr) {
        g_aiQueryDirector->QueueDropPlacement(entityId, rewardId);
    }
}

const AiCharacterSide& AiCharacterSide::Get()
{
    static const AiCharacterSide side;
    return side;
}
