#pragma once
// HitReceiver: the per-character state the hit detection keeps to decide whether an attack may
// hit the character. Embedded in the character's combat component and initialised with it; the
// hit detection fills in its masks. So far it remembers the attacks that hit the character, so
// that one attack hits it once. Main thread.
#include <vector>

class AttackVolume;
struct DataRow;

class HitReceiver {
public:
    HitReceiver() { Initialize(); }
    void Initialize()
    {
        m_initialized = true;
        m_taken.clear();
    }
    bool IsInitialized() const { return m_initialized; }

    // Whether the attack may hit the character; the governing row (the attack's row in use) goes
    // to `row`. Unless `evaluateOnly`, a passing attack is remembered and refused from then on.
    bool Test(const AttackVolume& attack, const DataRow** row, bool evaluateOnly);
    // Forgets the attacks taken (the hit detection calls it when it lets the attacks go).
    void Forget() { m_taken.clear(); }

private:
    bool m_initialized = false;
    std::vector<const AttackVolume*> m_taken;
};
