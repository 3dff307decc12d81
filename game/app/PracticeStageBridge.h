#pragma once
// PracticeStageBridge: what the practice stage asks of the game, answered by the subsystems that
// hold it: the map manager's transitions and current map, the controlled character's placement and
// battle state, the stage manager, the score, the party system, the game conditions and the event
// bus. The world-system builder installs it as g_practiceStageWorld while the systems live. Main
// thread only.
#include "game/services/PracticeStageSystem.h"

class PracticeStageBridge final : public PracticeStageWorld {
public:
    static constexpr uint32_t kPartyRestartFlag = 1u << 8;
    static constexpr uint32_t kPracticeRestriction = 23;

    uint64_t GetCurrentMapId() const override;
    bool GetControlledPlacement(float position[3], float rotation[3]) const override;
    bool RequestTransition(const MapTransitionRequest& request) override;
    void OnEnterAccepted() override;
    // The battle HUD and the log panel have no practice form yet.
    void SetPracticePresentation(bool) override {}
    // The combat system keeps no current-action holder yet.
    void ClearCombatActionHolder() override {}
    // The quest manager refreshes no interaction points yet.
    void RefreshQuestInteractions() override {}
    void SetPartyRestartFlag() override;
    bool IsConditionMet(uint32_t condition) const override;
    void ResetPracticeBattle(bool refillSpecialGauge) override;
    void BroadcastEvent(uint32_t eventId) override;
};
