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
    if (id == m_leaderId) {
        return true;
    }
    for (uint32_t i = 0; i < m_allyCount; ++i) {
        if (m_allies[i] == id) {
            return true;
        }
    }
    return false;
}

bool PartySystem::AddAlly(uint32_t id)
{
    for (uint32_t i = 0; i < m_allyCount; ++i) {
        if (m_allies[i] == id) {
            return true;
        }
    }
    if (id == 0 || m_allyCount >= kMaxAllies) {
        return false;
    }
    m_allies[m_allyCount++] = id;
    return true;
}

void PartySystem::RemoveAlly(uint32_t id)
{
    for (uint32_t i = 0; i < m_allyCount; ++i) {
        if (m_allies[i] == id) {
            m_allies[i] = m_allies[--m_allyCount];
            return;
        }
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
