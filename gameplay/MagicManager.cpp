#include "gameplay/MagicManager.h"

#include <algorithm>

#include "gameplay/MagicObject.h"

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

void MagicManager::AddLive(MagicObject* object)
{
    if (object != nullptr && std::find(m_live.begin(), m_live.end(), object) == m_live.end()) {
        m_live.push_back(object);
    }
}

void MagicManager::RemoveLive(MagicObject* object)
{
    const auto found = std::find(m_live.begin(), m_live.end(), object);
    if (found != m_live.end()) {
        m_live.erase(found);
    }
}

uint32_t MagicManager::Stop(uint32_t magicId, int32_t variant)
{
    uint32_t stopped = 0;
    for (MagicObject* object : m_live) {
        if (object->magicId == magicId && (variant < 0 || object->variant == static_cast<uint32_t>(variant))) {
            object->FinishElements();
            ++stopped;
        }
    }
    return stopped;
}

void StopMagicObjects(uint32_t magicId, int32_t variant)
{
    if (g_magicManager != nullptr) {
        g_magicManager->Stop(magicId, variant);
    }
}
