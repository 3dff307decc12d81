#pragma once
// StageLocationMessage: tells the scripts where the stage is when it starts (message type 2 with
// the stage script's location pair and a location value) and again whenever the quest location of
// a quest stage changes. A sub-manager of the script system's handler block; main thread only.
#include <cstdint>

#include "story/ScriptMessage.h"
#include "story/ScriptSystem.h"

class LocationScriptMessage final : public ScriptMessage {
public:
    static constexpr uint32_t kType = 2;
    LocationScriptMessage(const uint32_t location[2], int32_t value) : location{location[0], location[1]}, value(value) {}
    uint32_t GetType() const override { return kType; }

    uint32_t location[2];
    int32_t value;
};

class StageLocationMessage final : public ScriptSubManager {
public:
    // Stage scripts of this kind take their location value from the quest manager.
    static constexpr int32_t kQuestStageKind = 2;

    // Once per stage: the quest location value for a quest stage when it is set, otherwise
    // column 3 of the map row of the stage's location pair (nothing when that is missing or 0).
    void OnStageStart();
    // For a quest stage: the quest manager's location value.
    void OnQuestUpdate();
    // Allows the next stage start to send again.
    void Reset();
    void OnMapLeft(bool) override { Reset(); }

    bool HasSent() const { return m_sent; }

private:
    bool m_sent = false;
    int32_t m_value = 0;
};
