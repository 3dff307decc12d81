#pragma once
// AttackReactionWindow: part of the player controller that watches the attacks aimed at the
// controlled character. While the feature is enabled an attack the player may answer opens a
// short window (combat state 3 with a slow-down and a sound state); a press of the reaction
// input during it becomes a movement request toward a point chosen for the attack. The last 16
// attacks are kept in a ring so that one attack reported several times opens the window once.
// Owned by the PlayerController, which drives it every frame; main thread only.
#include <cstdint>

#include "platform/scene/WorldPosition.h"

class AttackReactionContext;
class InputActionState;

struct AttackRecord {
    static constexpr uint32_t kAlwaysQualifyingHitKind = 513;

    uint32_t attacker = 0;
    uint32_t attackRow = 0;
    uint32_t hitKind = 0;
    uint32_t hitId = 0;
    uint32_t linkedHitId = 0;
    float elapsed = 0.0f;
    float lifetime = 0.0f;  // active while lifetime > elapsed
    float firstTiming = 0.0f;
    float secondTiming = 0.0f;
    uint8_t secondary = 0;  // its second timing value is not advanced
    uint8_t timed = 0;      // the first timing value is compared and advanced
    uint8_t fresh = 0;      // added this frame: skips the next advance

    bool IsActive() const { return lifetime > elapsed; }
};

// The movement the reaction input asks for.
struct ReactionMoveRequest {
    uint32_t flags = 0;
    WorldPosition point;
    float value = 0.0f;
};

class AttackReactionWindow {
public:
    static constexpr uint32_t kRingSize = 16;
    static constexpr uint32_t kEnabled = 1;
    static constexpr uint32_t kOpen = 2;
    static constexpr uint32_t kAccessory = 100506;
    static constexpr float kTimingTolerance = 0.08333267f;
    // Input actions and ability actions read by HandleInput.
    static constexpr uint32_t kReactionAction = 22;
    static constexpr uint32_t kAlternativeAction = 20;
    static constexpr uint32_t kAlternativeAbility = 261;
    static constexpr uint32_t kCounterKind = 11;

    static void SetContext(AttackReactionContext* context);
    static AttackReactionContext* GetContext();

    bool CanEnable() const;
    void RegisterAttack(const AttackRecord& record);
    void Open();
    void End();
    void Close();
    void Check();
    bool CanAnswer() const;
    bool IsCharacterBusy() const;
    void HandleInput(const InputActionState& input, ReactionMoveRequest* request);
    // HandleInput with the two presses it reads.
    void HandlePresses(bool reactionPressed, bool alternativePressed, ReactionMoveRequest* request);
    const AttackRecord* FindSimilar(const AttackRecord& record) const;

    // The player controller's per-frame drive (seconds of the frame).
    void Update(float seconds);

    const AttackRecord& RecordAt(uint32_t index) const { return m_ring[index & (kRingSize - 1)]; }
    uint32_t GetRingIndex() const { return m_ringIndex; }
    uint32_t GetFlags() const { return m_flags; }
    float GetOpenTime() const { return m_openTime; }
    uint32_t GetOpenCount() const { return m_openCount; }
    const AttackRecord* GetWindowRecord() const { return m_windowRecord; }

private:
    bool IsRepeat(const AttackRecord& record) const;

    AttackRecord m_ring[kRingSize];
    uint32_t m_ringIndex = 0;
    const AttackRecord* m_windowRecord = nullptr;
    uint32_t m_flags = 0;
    float m_openTime = 0.0f;
    uint32_t m_openCount = 0;
};
