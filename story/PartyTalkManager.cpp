#include "story/PartyTalkManager.h"

PartyTalkManager* g_partyTalkManager = nullptr;

PartyTalkManager::~PartyTalkManager()
{
    g_partyTalkManager = nullptr;
}
