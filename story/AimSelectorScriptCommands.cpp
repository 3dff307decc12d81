#include "story/AimSelectorScriptCommands.h"

#include "gameplay/AimSelector.h"
#include "gameplay/PlayerController.h"

namespace {

uint32_t g_aimingHolds = 0;

}  // namespace

AimSelector* AimSelectorScriptCommands::Selector()
{
    return g_playerController != nullptr ? &g_playerController->aimSelector : nullptr;
}

void AimSelectorScriptCommands::SetMainTarget(uint32_t entity)
{
    if (AimSelector* selector = Selector())
        selector->SetMainTarget(entity);
}

void AimSelectorScriptCommands::AddTarget(uint32_t entity)
{
    if (AimSelector* selector = Selector())
        selector->AddTarget(entity);
}

void AimSelectorScriptCommands::RemoveTarget(uint32_t entity)
{
    if (AimSelector* selector = Selector())
        selector->RemoveTarget(entity);
}

void AimSelectorScriptCommands::ClearMainTarget()
{
    if (AimSelector* selector = Selector())
        selector->ClearMainTarget();
}

void AimSelectorScriptCommands::ClearAll()
{
    if (AimSelector* selector = Selector()) {
        selector->ClearMainTarget();
        selector->ClearTargets();
    }
}

void AimSelectorScriptCommands::UseCursorInput()
{
    if (AimSelector* selector = Selector())
        selector->SetCursorInput(true);
}

void AimSelectorScriptCommands::LockOnMainTarget()
{
    if (AimSelector* selector = Selector())
        selector->SetLocked(true);
}

void AimSelectorScriptCommands::HoldAimingOff()
{
    ++g_aimingHolds;
    if (AimSelector* selector = Selector())
        selector->SetAimingAllowed(false);
}

void AimSelectorScriptCommands::ReleaseAimingHold()
{
    if (g_aimingHolds == 0)
        return;
    --g_aimingHolds;
    AimSelector* selector = Selector();
    if (g_aimingHolds == 0 && selector != nullptr)
        selector->SetAimingAllowed(true);
}

uint32_t AimSelectorScriptCommands::GetHoldCount()
{
    return g_aimingHolds;
}

void AimSelectorScriptCommands::OnScriptMessage(uint32_t kind, uint32_t value)
{
    AimSelector* selector = Selector();
    if (kind == kRequestTargetMessage && selector != nullptr)
        selector->SetRequestedTarget(value);
}
