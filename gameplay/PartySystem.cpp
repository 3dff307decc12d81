#include "gameplay/PartySystem.h"

PartySystem* g_partySystem = nullptr;

PartySystem::~PartySystem()
{
    g_partySystem = nullptr;
}
