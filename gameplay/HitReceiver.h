#pragma once
// HitReceiver: the per-character state the hit detection keeps to decide whether an attack may
// hit the character. Embedded in the character's combat component and initialised with it; the
// hit detection fills in its masks and per-frame step. Main thread.
class HitReceiver {
public:
    HitReceiver() { Initialize(); }
    void Initialize() { m_initialized = true; }
    bool IsInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};
