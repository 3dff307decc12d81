#include "save/SaveManager.h"

#include <new>

namespace {
SaveManager* g_saveManager = nullptr;
Result g_nextInitializeResult = kResultOk;
}  // namespace

SaveManager* SaveManager::Get()
{
    return g_saveManager;
}

SaveManager* SaveManager::Create()
{
    if (g_saveManager != nullptr)
        return nullptr;
    g_saveManager = new (std::nothrow) SaveManager();
    return g_saveManager;
}

void SaveManager::Destroy()
{
    delete g_saveManager;
    g_saveManager = nullptr;
}

void SaveManager::SetNextInitializeResult(Result result)
{
    g_nextInitializeResult = result;
}

Result SaveManager::Initialize(bool demoBuild)
{
    m_demoBuild = demoBuild;
    const Result result = g_nextInitializeResult;
    g_nextInitializeResult = kResultOk;
    return result;
}

void SaveManager::Tick()
{
    ++m_ticks;
}
