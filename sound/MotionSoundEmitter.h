#pragma once
// MotionSoundEmitter: the game sound control's emitter of a body's motion sounds. It owns the
// sound engine's MotionDetector (its engine object) made from the configuration its owner gives
// (the detector bank's data, the event callback and the detector counts) and plays the sounds
// the owner picks for each event. So far it keeps the configuration and records what it was
// asked to play; the sound output comes with the sound engine. Owned through a slot (a pointer
// the owner keeps); driven by one job worker at a time.
#include <cstdint>

class MotionDetector;
class Resource;

// Called for each sound event: (the owner, the emitter, channel, detector index).
using MotionEventCallback = void (*)(void* owner, class MotionSoundEmitter& emitter, uint32_t channel, uint32_t index);

struct MotionSoundConfig {
    const void* detectorData = nullptr;
    uint64_t detectorSize = 0;
    MotionEventCallback callback = nullptr;
    void* owner = nullptr;
    bool hasBankA = false;
    bool hasBankB = false;
    uint8_t option = 0;
    uint32_t footCount = 0;
    uint32_t limbCount = 0;
    uint32_t swingCount = 0;
    uint32_t groupCount = 0;
    bool enabled = false;
};

class MotionSoundEmitter {
public:
    ~MotionSoundEmitter();

    // Makes the emitter in the slot from the configuration unless the slot holds one already;
    // false when memory lacks.
    static bool Create(MotionSoundEmitter** slot, const MotionSoundConfig& config);
    // Ends every sound of the slot's emitter.
    static void StopAll(MotionSoundEmitter** slot);
    // One frame of the slot's emitter (its events go to the callback); 0 or a result code.
    static int32_t Update(MotionSoundEmitter** slot, float seconds);
    // Lets go of the sounds that ended; 0 or a result code.
    static int32_t ReleaseFinished(MotionSoundEmitter** slot);
    // Plays sound `index` of the bank in the sound space with the parameter.
    int32_t Play(Resource* bank, uint32_t index, const void* soundSpace, float parameter);

    MotionDetector* GetEngineObject() const { return m_detector; }
    // Drops the engine object (the engine let it go); writes then find none.
    void DropEngineObject();
    const MotionSoundConfig& GetConfig() const { return m_config; }
    // Raises an event as the engine would (delivered through the callback).
    void RaiseEvent(uint32_t channel, uint32_t index);

    uint32_t GetPlayCount() const { return m_plays; }
    Resource* GetLastBank() const { return m_lastBank; }
    uint32_t GetLastIndex() const { return m_lastIndex; }
    float GetLastParameter() const { return m_lastParameter; }
    uint32_t GetStopCount() const { return m_stops; }
    uint32_t GetUpdateCount() const { return m_updates; }
    uint32_t GetReleaseCount() const { return m_releases; }

private:
    MotionSoundConfig m_config;
    MotionDetector* m_detector = nullptr;
    uint32_t m_plays = 0;
    Resource* m_lastBank = nullptr;
    uint32_t m_lastIndex = 0;
    float m_lastParameter = 0.0f;
    uint32_t m_stops = 0;
    uint32_t m_updates = 0;
    uint32_t m_releases = 0;
};
