#include "ui/BattleHud.h"

#include "gameplay/AimSelector.h"

void BattleHud::UpdateAimReticle(const AimSelector& selector)
{
    const uint32_t flags = selector.GetFlags();
    m_reticle.visible = (flags & AimSelector::kActive) != 0;
    m_reticle.x = selector.GetCursorX();
    m_reticle.y = selector.GetCursorY();
    const bool onTarget = selector.GetMainEntry().hovered != 0 || (flags & AimSelector::kLocked) != 0;
    m_reticle.highlighted = onTarget && (flags & AimSelector::kAimingAllowed) != 0;
}
