#include "data/resource/MoviePlayerList.h"

#include <algorithm>

MoviePlayerList* g_moviePlayerList = nullptr;

MoviePlayerList::~MoviePlayerList()
{
    host::CriticalSectionScope scope(m_lock);
    m_players.clear();
    g_moviePlayerList = nullptr;
}

bool MoviePlayerList::Add(MoviePlayer* player)
{
    host::CriticalSectionScope scope(m_lock);
    if (player == nullptr || std::find(m_players.begin(), m_players.end(), player) != m_players.end()) {
        return false;
    }
    m_players.push_back(player);
    return true;
}

bool MoviePlayerList::Remove(MoviePlayer* player)
{
    host::CriticalSectionScope scope(m_lock);
    auto it = std::find(m_players.begin(), m_players.end(), player);
    if (it == m_players.end()) {
        return false;
    }
    m_players.erase(it);
    return true;
}

void MoviePlayerList::PauseAll()
{
    host::CriticalSectionScope scope(m_lock);
    for (MoviePlayer* player : m_players) {
        if (player->GetState() == MoviePlayer::kStatePlaying) {
            player->Pause();
        }
    }
}

void MoviePlayerList::ResumeAll()
{
    host::CriticalSectionScope scope(m_lock);
    for (MoviePlayer* player : m_players) {
        player->Resume();
    }
}

void MoviePlayerList::AdvanceAll()
{
    host::CriticalSectionScope scope(m_lock);
    for (MoviePlayer* player : m_players) {
        player->Advance();
    }
}

uint32_t MoviePlayerList::Count()
{
    host::CriticalSectionScope scope(m_lock);
    return static_cast<uint32_t>(m_players.size());
}
