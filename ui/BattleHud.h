#pragma once
// BattleHud: the battle HUD's aim reticle. Each frame it reads the aim selector's cursor and
// flags: the reticle shows while the selector is active, at its cursor, and is highlighted while
// aiming is allowed and the main target is hovered or the aim is locked. Owned by the battle HUD
// system; main thread.
class AimSelector;

class BattleHud {
public:
    struct AimReticle {
        bool visible = false;
        float x = 0.5f;  // normalised screen position
        float y = 0.5f;
        bool highlighted = false;
    };

    void UpdateAimReticle(const AimSelector& selector);
    const AimReticle& GetAimReticle() const { return m_reticle; }

private:
    AimReticle m_reticle;
};
