#include "sound/PositionalSoundEngine.h"

PositionalSoundEngine* g_positionalSoundEngine = nullptr;

bool PositionalSoundEngine::GetListenerPosition(float out[3]) const
{
    if (!m_hasListener) {
        return false;
    }
    out[0] = m_listener[0], out[1] = m_listener[1], out[2] = m_listener[2];
    return true;
}

Result PositionalSoundEngine::SetListenerPosition(const float position[3])
{
    m_listener[0] = position[0], m_listener[1] = position[1], m_listener[2] = position[2];
    m_hasListener = true;
    return kResultOk;
}
