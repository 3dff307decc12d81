#pragma once
// The achievement service and its back end. Least form: creation, start, stop, tick and
// destruction, and the back end's active flag, change counter and update that the platform
// tick drives under the service's lock.
#include "host/sync/CriticalSection.h"
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <cstdint>

constexpr Result kResultAchievementsExist = ResultCode(0x960a0000);
constexpr Result kResultAchievementsNoMemory = ResultCode(0x960a0002);

struct AchievementBackEnd {
    bool active = false;
    uint32_t changeCounter = 0;
    uint32_t lastPassedCounter = 0;
    uint32_t notifications = 0;
    uint32_t updates = 0;

    void NotifyChange() { ++notifications; }
    void Update() { ++updates; }
};

class AchievementService : public PlatformSingleton<AchievementService> {
public:
    Result Start();
    void Stop() { m_started = false; }
    void Tick() { ++m_ticks; }
    bool IsStarted() const { return m_started; }

    AchievementBackEnd& BackEnd() { return m_backEnd; }
    host::CriticalSection& Lock() { return m_lock; }

    // Test setting: the result of the next Start.
    static void SetNextStartResult(Result result);

private:
    friend class PlatformSingleton<AchievementService>;
    AchievementService() = default;
    bool m_started = false;
    uint64_t m_ticks = 0;
    AchievementBackEnd m_backEnd;
    host::CriticalSection m_lock;
};
