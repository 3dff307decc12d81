#include "story/PartyTalkManager.h"

PartyTalkManager* g_partyTalkManager = nullptr;

PartyTalkManager::~PartyTalkManager()
{
    g_partyTalkManager = nullptr;
}

bool PartyTalkManager::StartTalk(int32_t talkId, uint32_t, PartyTalkListener* listener)
{
    if (talkId == 0 || m_talkId != 0) {
        return false;
    }
    m_talkId = talkId;
    m_listener = listener;
    return true;
}

void PartyTalkManager::RemoveListener(PartyTalkListener* listener)
{
    if (m_listener == listener) {
        m_listener = nullptr;
    }
}

void PartyTalkManager::EndCurrentTalk()
{
    const int32_t talkId = m_talkId;
    PartyTalkListener* listener = m_listener;
    m_talkId = 0;
    m_listener = nullptr;
    if (listener != nullptr && talkId != 0) {
        listener->OnTalkEnded(talkId);
    }
}
