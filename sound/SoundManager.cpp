#include "sound/SoundManager.h"

#include <new>

namespace {
SoundManager* g_soundManager = nullptr;
}

SoundManager* SoundManager::Get()
{
    return g_soundManager;
}

SoundManager* SoundManager::Create()
{
    if (g_soundManager != nullptr)
        return nullptr;
    g_soundManager = new (std::nothrow) SoundManager();
    return g_soundManager;
}

void SoundManager::Destroy()
{
    delete g_soundManager;
    g_soundManager = nullptr;
}
