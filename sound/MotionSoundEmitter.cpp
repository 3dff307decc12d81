#include "sound/MotionSoundEmitter.h"

#include <new>

#include "sound/MotionDetector.h"

MotionSoundEmitter::~MotionSoundEmitter()
{
    delete m_detector;
}

bool MotionSoundEmitter::Create(MotionSoundEmitter** slot, const MotionSoundConfig& config)
{
    if (slot == nullptr) {
        return false;
    }
    if (*slot != nullptr) {
        return true;
    }
    auto* emitter = new (std::nothrow) MotionSoundEmitter();
    if (emitter == nullptr) {
        return false;
    }
    emitter->m_config = config;
    emitter->m_detector = new (std::nothrow) MotionDetector();
    if (emitter->m_detector != nullptr) {
        emitter->m_detector->SetEnabled(config.enabled);
    }
    *slot = emitter;
    return true;
}

void MotionSoundEmitter::StopAll(MotionSoundEmitter** slot)
{
    if (slot != nullptr && *slot != nullptr) {
        ++(*slot)->m_stops;
    }
}

int32_t MotionSoundEmitter::Update(MotionSoundEmitter** slot, float)
{
    if (slot != nullptr && *slot != nullptr) {
        ++(*slot)->m_updates;
    }
    return 0;
}

int32_t MotionSoundEmitter::ReleaseFinished(MotionSoundEmitter** slot)
{
    if (slot != nullptr && *slot != nullptr) {
        ++(*slot)->m_releases;
    }
    return 0;
}

int32_t MotionSoundEmitter::Play(Resource* bank, uint32_t index, const void*, float parameter)
{
    ++m_plays;
    m_lastBank = bank;
    m_lastIndex = index;
    m_lastParameter = parameter;
    return 0;
}

void MotionSoundEmitter::DropEngineObject()
{
    delete m_detector;
    m_detector = nullptr;
}

void MotionSoundEmitter::RaiseEvent(uint32_t channel, uint32_t index)
{
    if (m_config.callback != nullptr) {
        m_config.callback(m_config.owner, *this, channel, index);
    }
}
