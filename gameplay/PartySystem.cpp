#include "gameplay/PartySystem.h"

#include <algorithm>

PartySystem* g_partySystem = nullptr;

PartySystem::~PartySystem()
{
    g_partySystem = nullptr;
}

bool PartySystem::IsAlly(uint32_t id) const
{
    if (id == 0) {
        return false;
    }
    return id == m_leaderId || FindAlly(id) < m_allyCount;
}

uint32_t PartySystem::FindAlly(uint32_t id) const
{
    uint32_t i = 0;
    while (i < m_allyCount && m_allies[i] != id) {
        ++i;
    }
    return i;
}

bool PartySystem::AddAlly(uint32_t id)
{
    if (FindAlly(id) < m_allyCount) {
        return true;
    }
    if (id == 0 || m_allyCount >= kMaxAllies) {
        return false;
    }
    m_allies[m_allyCount++] = id;
    return true;
}

void PartySystem::RemoveAlly(uint32_t id)
{
    const uint32_t i = FindAlly(id);
    if (i < m_allyCount) {
        m_allies[i] = m_allies[--m_allyCount];
    }
}

void PartySystem::RemoveChangeListener(PartyChangeListener* listener)
{
    m_changeListeners.erase(std::remove(m_changeListeners.begin(), m_changeListeners.end(), listener),
                            m_changeListeners.end());
}

void PartySystem::CompletePartyChange()
{
    const std::vector<PartyChangeListener*> listeners = m_changeListeners;
    for (PartyChangeListener* listener : listeners) {
        if (std::find(m_changeListeners.begin(), m_changeListeners.end(), listener) != m_changeListeners.end()) {
            listener->OnPartyChanged();
        }
    }
}
