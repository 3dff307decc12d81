#pragma once
// The achievement service and its back end. Least form: creation, start, stop, tick and
// destruction; the back end's active flag, change counter and update that the platform tick
// drives under the service's lock; the rules that hold the game's definition source, and the
// definitions read from that source once the service is initialised. Main thread, except the
// back end's fields, which the platform tick reads under Lock().
#include "host/sync/CriticalSection.h"
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <vector>

class AchievementDefinitionQuery;

constexpr Result kResultAchievementsExist = ResultCode(0x960a0000);
constexpr Result kResultAchievementsNotReady = ResultCode(0x960a0001);
constexpr Result kResultAchievementsNoMemory = ResultCode(0x960a0002);
constexpr Result kResultAchievementsEmptyList = ResultCode(0x960a0007);

// One achievement as the storefront knows it.
struct AchievementDefinition {
    int32_t bitIndex = 0;       // 0 to 999
    const char* name = nullptr;  // the storefront's id text, owned by the game data
    bool countsForCompletion = false;
};

struct AchievementBackEnd {
    bool active = false;
    uint32_t changeCounter = 0;
    uint32_t lastPassedCounter = 0;
    uint32_t notifications = 0;
    uint32_t updates = 0;
    uint32_t definitionSets = 0;

    void NotifyChange() { ++notifications; }
    void Update() { ++updates; }
    // Takes the definitions; an empty list is refused.
    Result SetDefinitions(const std::vector<AchievementDefinition>& definitions)
    {
        if (definitions.empty()) {
            return kResultAchievementsEmptyList;
        }
        ++definitionSets;
        return kResultOk;
    }
};

// The definition holder: the game's source and whether it may be asked.
struct AchievementRules {
    bool ready = false;
    AchievementDefinitionQuery* source = nullptr;
};

class AchievementService : public PlatformSingleton<AchievementService> {
public:
    // The waiting state: initialised and ready to read definitions.
    static constexpr uint32_t kInitialised = 1;

    // Not initialised until the next Tick runs the initialisation.
    Result Start();
    // Not initialised; the rules forget their source and the definitions are dropped.
    void Stop();
    void Tick();
    bool IsStarted() const { return m_started; }
    uint32_t GetState() const { return m_initialised; }

    AchievementBackEnd& BackEnd() { return m_backEnd; }
    host::CriticalSection& Lock() { return m_lock; }
    AchievementRules& Rules() { return m_rules; }
    const std::vector<AchievementDefinition>& Definitions() const { return m_definitions; }

    // Reads the definitions from the registered source: nothing (0) unless the back end is
    // active and the rules are ready with a source; 0x960a0001 when the source cannot list its
    // ids. Ids without a bit index of 0 or more or without a name are skipped. The back end
    // then takes the list.
    Result SyncDefinitions();

    // Test setting: the result of the next Start.
    static void SetNextStartResult(Result result);

private:
    friend class PlatformSingleton<AchievementService>;
    AchievementService() = default;
    bool m_started = false;
    bool m_initializePending = false;
    uint32_t m_initialised = 0;
    uint64_t m_ticks = 0;
    AchievementBackEnd m_backEnd;
    AchievementRules m_rules;
    std::vector<AchievementDefinition> m_definitions;
    host::CriticalSection m_lock;
};
