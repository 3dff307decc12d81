#pragma once
// PracticeStageSystem: the practice stage, a dedicated map where the player fights under
// adjustable practice options and restarts at will. Enter remembers where the player came from
// and asks for the transition there; while the practice map is set up the battle HUD and log panel
// take their practice form; Restart reloads the stage and the stage reset refills and resets the
// player's battle state; Leave returns to the remembered map, entry and placement, or to the world
// map at a location row.
//
// One instance, created by the world-system builder and reached through g_practiceStageSystem
// until the destroy pass. The map transitions and the battle state it resets are reached through
// g_practiceStageWorld, which the assembly installs; the stage notices come through the assembly
// as well. Main thread only.
#include <cstdint>

#include "game/services/CountedHold.h"
#include "game/services/MapTransitionRequest.h"
#include "game/world/WorldObject.h"

// Where the player entered the practice stage from, as the caller describes it.
struct PracticeReturnPoint {
    uint64_t mapId = 0;          // 0: the current map
    uint32_t locationRow = 0;    // a world-map location row (table 230); 0: none
    uint32_t entryId = 0;
    float position[3] = {};
    float rotation[3] = {};
    uint8_t extra[8] = {};
    uint8_t entryFlag = 0;       // enter with transition kind 25 instead of 19
};

// What the practice stage asks of the game around it.
class PracticeStageWorld {
public:
    virtual uint64_t GetCurrentMapId() const = 0;
    // The controlled character's absolute position and rotation; false without one.
    virtual bool GetControlledPlacement(float position[3], float rotation[3]) const = 0;
    // True when the map manager accepts the request.
    virtual bool RequestTransition(const MapTransitionRequest& request) = 0;
    // After an accepted enter: the stage manager lets its held objects go and the score resets.
    virtual void OnEnterAccepted() = 0;
    // The battle HUD and the log panel take (on) or leave their practice form; entering also
    // marks the practice tutorials.
    virtual void SetPracticePresentation(bool on) = 0;
    // The combat system's current-action holder lets its held value go.
    virtual void ClearCombatActionHolder() = 0;
    // The quest manager refreshes its interaction points (kind 5).
    virtual void RefreshQuestInteractions() = 0;
    // The party system's restart flag (8).
    virtual void SetPartyRestartFlag() = 0;
    virtual bool IsConditionMet(uint32_t condition) const = 0;
    // The stage reset of the battle state: cooldowns, score, the combat controller's entity and
    // the controlled character refilled and cleared, the player controller, camera and ability
    // sets reset; the special gauge is refilled only when asked.
    virtual void ResetPracticeBattle(bool refillSpecialGauge) = 0;
    virtual void BroadcastEvent(uint32_t eventId) = 0;

protected:
    ~PracticeStageWorld() = default;
};

extern PracticeStageWorld* g_practiceStageWorld;

class PracticeStageSystem : public WorldObject<PracticeStageSystem> {
public:
    static constexpr uint64_t kPracticeMapId = 700000;
    static constexpr uint64_t kWorldMapId = 701000;
    static constexpr uint32_t kRestartEntryId = 3934048;
    static constexpr uint32_t kEventReset = 2021;
    static constexpr int32_t kLocationTable = 230;
    static constexpr int32_t kEntryTable = 994;

    // Flag bits.
    static constexpr uint32_t kInStage = 1u << 0;
    static constexpr uint32_t kRestartPending = 1u << 1;
    static constexpr uint32_t kReturnPending = 1u << 2;

    // Practice option bits this system reads.
    static constexpr uint32_t kOptionRefillA = 5;
    static constexpr uint32_t kOptionRefillB = 6;
    static constexpr uint32_t kOptionSettingsBit = 9;

    PracticeStageSystem() = default;
    ~PracticeStageSystem() override;

    // False while already in the practice stage or when the transition is refused.
    bool Enter(const PracticeReturnPoint& from);
    void SaveReturnPoint(const PracticeReturnPoint& from);
    // False unless in the practice stage, or when the transition is refused.
    bool Leave();
    void Restart();
    bool IsEntryAvailable(uint32_t entryId) const;

    // Stage notices.
    void OnMapSetUp(uint64_t mapId);
    void OnStageEntered();
    void OnStageReset();
    void OnStageLeaving();

    uint32_t GetFlags() const { return m_flags; }
    const PracticeReturnPoint& GetReturnPoint() const { return m_return; }
    bool HoldsPracticeUse() const { return m_use.IsHeld(); }

private:
    MapTransitionRequest StageTransition(uint32_t kind, uint64_t mapId, uint32_t entryId) const;

    PracticeReturnPoint m_return;
    uint32_t m_flags = 0;
    CountedHold m_use;
};

// Sets or clears a practice option bit (0 to 63) in the game data.
void SetPracticeOption(uint32_t bit, bool on);
bool IsPracticeOptionSet(uint32_t bit);

extern PracticeStageSystem* g_practiceStageSystem;
