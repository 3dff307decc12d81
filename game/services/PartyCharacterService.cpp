#include "game/services/PartyCharacterService.h"

#include <algorithm>

PartyCharacterService* g_partyCharacterService = nullptr;

bool PartyCharacterService::AddListener(PartyCharacterListener* listener)
{
    if (listener == nullptr || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) {
        return false;
    }
    m_listeners.push_back(listener);
    return true;
}

void PartyCharacterService::RemoveListener(PartyCharacterListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void PartyCharacterService::RequestCharacter(const DescribedCharacter& description, ResourceRequestSet* request) const
{
    for (PartyCharacterListener* listener : m_listeners) {
        listener->RequestDescribedCharacter(description, request);
    }
}

bool PartyCharacterService::IsReady() const
{
    return std::all_of(m_listeners.begin(), m_listeners.end(), [](const PartyCharacterListener* listener) {
        return listener->IsCharacterReady() && listener->AreCharacterResourcesReady();
    });
}
