#include "sound/SoundDirector.h"

#include <new>

#include "platform/core/Result.h"
#include "sound/SoundEmitter.h"

SoundDirector* g_soundDirector = nullptr;

SoundDirector::~SoundDirector()
{
    g_soundDirector = nullptr;
}

SoundEmitter* SoundDirector::CreateEmitterAt(uint32_t subKind, const WorldPosition& position)
{
    auto* emitter = new (std::nothrow) SoundEmitter(subKind);
    if (emitter == nullptr) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    emitter->PlaceInitially(position);
    return emitter;
}

bool SoundDirector::PlaySoundAt(const void* sound, const WorldPosition& position, uint32_t flags, float volume,
                                float parameter, const void* parameters, uint32_t parameterCount)
{
    (void)flags, (void)parameters, (void)parameterCount;
    m_lastPlay = PlayRequest{sound, position, volume, parameter};
    ++m_playRequests;
    return sound != nullptr && HasSoundSystem();
}
