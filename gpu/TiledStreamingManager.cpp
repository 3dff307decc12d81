#include "gpu/TiledStreamingManager.h"

bool TiledStreamingManager::Initialize(uint64_t heapSize)
{
    if (heapSize < kTileSize)
        return false;
    m_heapSize = heapSize;
    return true;
}

void TiledStreamingManager::Shutdown()
{
    m_heapSize = 0;
}
