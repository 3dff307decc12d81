#pragma once
// PartyTalkManager: party talk. One instance, created by the world-system builder and reached
// through g_partyTalkManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

// Hears that a party talk it started has ended.
class PartyTalkListener {
public:
    virtual void OnTalkEnded(int32_t talkId) = 0;

protected:
    ~PartyTalkListener() = default;
};

class PartyTalkManager : public WorldObject<PartyTalkManager> {
public:
    PartyTalkManager() = default;
    ~PartyTalkManager() override;

    // Starts a talk; false while another talk plays or for talk id 0.
    bool StartTalk(int32_t talkId, uint32_t options, PartyTalkListener* listener);
    // The current talk's player forgets the listener.
    void RemoveListener(PartyTalkListener* listener);
    // The current talk ends: its listener hears it.
    void EndCurrentTalk();
    int32_t GetCurrentTalk() const { return m_talkId; }
    PartyTalkListener* GetCurrentListener() const { return m_listener; }

private:
    int32_t m_talkId = 0;
    PartyTalkListener* m_listener = nullptr;
};

extern PartyTalkManager* g_partyTalkManager;
