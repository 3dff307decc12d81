#include "sound/SoundStartUp.h"

#include "sound/SoundManager.h"

namespace {
Result g_nextStartResult = kResultOk;
}

void SetNextStartSoundResult(Result result)
{
    g_nextStartResult = result;
}

Result StartSound()
{
    const Result injected = g_nextStartResult;
    g_nextStartResult = kResultOk;
    if (injected < 0)
        return injected;
    if (SoundManager::Create() == nullptr)
        return ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
    return kResultOk;
}
