#include "gameplay/HitManager.h"

HitManager* g_hitManager = nullptr;

HitManager::~HitManager()
{
    g_hitManager = nullptr;
}
