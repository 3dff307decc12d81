#include "gameplay/AttackReactionWindow.h"

#include <cmath>

#include "gameplay/AttackReactionContext.h"
#include "platform/input/InputActionState.h"

namespace {

AttackReactionContext* g_attackReactionContext = nullptr;

constexpr uint32_t kHardestDifficulty = 3;
constexpr uint32_t kBusyAction = 236;
constexpr uint32_t kBusyCondition = 8;
constexpr uint32_t kAnswerAction = 11;

}  // namespace

void AttackReactionWindow::SetContext(AttackReactionContext* context)
{
    g_attackReactionContext = context;
}

AttackReactionContext* AttackReactionWindow::GetContext()
{
    return g_attackReactionContext;
}

bool AttackReactionWindow::CanEnable() const
{
    AttackReactionContext* context = g_attackReactionContext;
    if (context == nullptr || context->GetDifficultyLevel() == kHardestDifficulty || context->HasBlockingFlags())
        return false;
    return context->StageModeGrantsAccessory(kAccessory) || context->IsItemEquipped(kAccessory);
}

bool AttackReactionWindow::IsCharacterBusy() const
{
    AttackReactionContext* context = g_attackReactionContext;
    if (context == nullptr)
        return false;
    const bool busyAction = context->GetPlayerCurrentActionId() == kBusyAction || context->GetStoredActionId() == kBusyAction;
    if (busyAction && context->IsControllerBusy())
        return true;
    return context->CharacterHasCondition(kBusyCondition) && context->GetPlayerCurrentActionId() != 0;
}

bool AttackReactionWindow::CanAnswer() const
{
    AttackReactionContext* context = g_attackReactionContext;
    uint32_t kind = 0;
    if (context == nullptr || !context->HasCharacterComponent() || !context->GetCurrentModuleActionKind(&kind))
        return false;
    return context->PlayerCanUseAction(kAnswerAction, 1, 1) && context->CanStartBattleAction(kind);
}

bool AttackReactionWindow::IsRepeat(const AttackRecord& record) const
{
    for (const AttackRecord& held : m_ring) {
        if (!held.IsActive() || held.attacker != record.attacker || held.secondary != record.secondary)
            continue;
        if (held.hitId == record.hitId || held.hitId == record.linkedHitId || held.linkedHitId == record.hitId)
            return true;
    }
    return false;
}

const AttackRecord* AttackReactionWindow::FindSimilar(const AttackRecord& record) const
{
    for (uint32_t i = 0; i < kRingSize; ++i) {
        const AttackRecord& held = m_ring[(m_ringIndex + i) & (kRingSize - 1)];
        if (!held.IsActive() || held.secondary != 0)
            continue;
        if (held.attacker != record.attacker || held.attackRow != record.attackRow)
            continue;
        if (record.secondary != 0)
            return &held;
        if (record.timed != 0) {
            if (held.timed != 0 && std::fabs(held.firstTiming - record.firstTiming) <= kTimingTolerance)
                return &held;
        } else if (std::fabs(held.secondTiming - record.secondTiming) <= kTimingTolerance) {
            return &held;
        }
    }
    return nullptr;
}

void AttackReactionWindow::RegisterAttack(const AttackRecord& record)
{
    AttackReactionContext* context = g_attackReactionContext;
    if ((m_flags & kEnabled) == 0 || context == nullptr)
        return;
    if (!context->HasAttachmentComponent() || !context->HasCharacterComponent() || IsCharacterBusy())
        return;
    if (!context->AttackRowAcceptsCharacter(record.attackRow) || context->AttackRowHasNoReaction(record.attackRow))
        return;
    if (context->AttackerExists(record.attacker) && context->IsOnCharactersSide(record.attacker))
        return;
    if (IsRepeat(record))
        return;
    const AttackRecord* similar = FindSimilar(record);
    const bool answer = CanAnswer();
    if (similar == nullptr && !answer)
        return;
    m_ringIndex = (m_ringIndex - 1) & (kRingSize - 1);
    AttackRecord& stored = m_ring[m_ringIndex];
    stored = record;
    stored.fresh = 1;
    if (similar != nullptr || (m_flags & kOpen) != 0 || !answer)
        return;
    const bool hitQualifies = record.hitKind == AttackRecord::kAlwaysQualifyingHitKind ||
                              context->AcceptsHitKind(record.hitKind, record.attackRow);
    if (hitQualifies && context->IsAttackRowFree(record.attackRow)) {
        Open();
        m_windowRecord = &stored;
    }
}

void AttackReactionWindow::Open()
{
    AttackReactionContext* context = g_attackReactionContext;
    if (context == nullptr || !context->HasAttachmentComponent())
        return;
    context->ApplyReactionState();
    context->SetSoundState(true);
    m_flags |= kOpen;
    ++m_openCount;
}

void AttackReactionWindow::End()
{
    if (AttackReactionContext* context = g_attackReactionContext) {
        if (context->HasAttachmentComponent())
            context->RemoveReactionState();
    }
    Close();
}

void AttackReactionWindow::Close()
{
    AttackReactionContext* context = g_attackReactionContext;
    if (context == nullptr || !context->HasCharacterComponent())
        return;
    context->SetSoundState(false);
    m_flags &= ~kOpen;
    m_openTime = 0.0f;
    m_windowRecord = nullptr;
}

void AttackReactionWindow::Check()
{
    AttackReactionContext* context = g_attackReactionContext;
    if (context == nullptr || (m_flags & kOpen) == 0 || m_windowRecord == nullptr)
        return;
    const uint32_t attacker = m_windowRecord->attacker;
    if (context->AttackerExists(attacker) && context->IsAttackerStopping(attacker))
        End();
}

void AttackReactionWindow::HandleInput(const InputActionState& input, ReactionMoveRequest* request)
{
    HandlePresses(input.IsPressed(kReactionAction), input.IsPressed(kAlternativeAction), request);
}

void AttackReactionWindow::HandlePresses(bool reactionPressed, bool alternativePressed, ReactionMoveRequest* request)
{
    AttackReactionContext* context = g_attackReactionContext;
    if (context == nullptr || (m_flags & (kEnabled | kOpen)) != (kEnabled | kOpen))
        return;
    const bool alternative = alternativePressed && context->GetCurrentAbilityAction() == kAlternativeAbility;
    if (!reactionPressed && !alternative)
        return;
    const AttackRecord& newest = m_ring[m_ringIndex];
    WorldPosition point;
    if (context->GetCounterTargetPoint(newest.attackRow, newest.attacker,
                                       alternative ? kAlternativeAbility : kCounterKind, &point)) {
        request->flags |= 1;
        request->point = point;
        request->value = 0.01f;
    }
}

void AttackReactionWindow::Update(float seconds)
{
    if (CanEnable())
        m_flags |= kEnabled;
    else
        m_flags &= ~kEnabled;
    if ((m_flags & kEnabled) != 0)
        Check();
    for (AttackRecord& record : m_ring) {
        if (!record.IsActive())
            continue;
        if (record.fresh != 0) {
            record.fresh = 0;
            continue;
        }
        record.elapsed += seconds;
        if (record.timed != 0)
            record.firstTiming += seconds;
        if (record.secondary == 0)
            record.secondTiming += seconds;
    }
    if ((m_flags & kOpen) == 0)
        return;
    const bool firstFrame = m_openTime == 0.0f;
    m_openTime += seconds;
    AttackReactionContext* context = g_attackReactionContext;
    if (context != nullptr && !context->IsReactionStateActive())
        Close();
    else if (firstFrame && !CanAnswer())
        End();
}
