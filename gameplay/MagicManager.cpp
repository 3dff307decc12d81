#include "gameplay/MagicManager.h"

MagicManager* g_magicManager = nullptr;

MagicManager::~MagicManager()
{
    g_magicManager = nullptr;
}

bool MagicManager::Spawn(const MagicSpawnRequest& request)
{
    if (request.ownerEntityId == 0 && m_pending.size() < kPendingSlots) {
        m_pending.push_back(request);
    }
    return true;
}
