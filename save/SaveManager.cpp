#include "save/SaveManager.h"

namespace {
Result g_nextInitializeResult = kResultOk;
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
