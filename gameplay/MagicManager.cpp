#include "gameplay/MagicManager.h"

MagicManager* g_magicManager = nullptr;

MagicManager::~MagicManager()
{
    g_magicManager = nullptr;
}
