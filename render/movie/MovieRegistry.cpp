#include "render/movie/MovieRegistry.h"

#include <algorithm>

MovieRegistry* g_movieRegistry = nullptr;

MovieRegistry::~MovieRegistry()
{
    host::CriticalSectionScope scope(m_lock);
    m_players.clear();
    g_movieRegistry = nullptr;
}

bool MovieRegistry::Add(MoviePlayer* player)
{
    host::CriticalSectionScope scope(m_lock);
    if (player == nullptr || std::find(m_players.begin(), m_players.end(), player) != m_players.end()) {
        return false;
    }
    m_players.push_back(player);
    return true;
}

bool MovieRegistry::Remove(MoviePlayer* player)
{
    host::CriticalSectionScope scope(m_lock);
    auto it = std::find(m_players.begin(), m_players.end(), player);
    if (it == m_players.end()) {
        return false;
    }
    m_players.erase(it);
    return true;
}

void MovieRegistry::PauseAll()
{
    host::CriticalSectionScope scope(m_lock);
    for (MoviePlayer* player : m_players) {
        if (player->GetState() == MoviePlayer::kStatePlaying) {
            player->Pause();
        }
    }
}

void MovieRegistry::ResumeAll()
{
    host::CriticalSectionScope scope(m_lock);
    for (MoviePlayer* player : m_players) {
        player->Resume();
    }
}

void MovieRegistry::AdvanceAll()
{
    host::CriticalSectionScope scope(m_lock);
    for (MoviePlayer* player : m_players) {
        player->Update();
    }
}

uint32_t MovieRegistry::Count()
{
    host::CriticalSectionScope scope(m_lock);
    return static_cast<uint32_t>(m_players.size());
}
