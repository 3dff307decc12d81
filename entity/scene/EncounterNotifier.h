#pragma once
// EncounterNotifier: announces an encounter (a battle a scene or encounter script runs, possibly in
// phases) to the rest of the game: the on-screen notices at the start and per phase, the task nodes
// started at the start, at each phase and at the end, the battle music, and the game events 2013
// (started), 2014 (won) and 2020 (ended otherwise). Created by the script that runs the encounter,
// shared with its phases through their owner record; reference counted. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "entity/scene/BattleMusicController.h"
#include "entity/scene/ScriptTaskHandle.h"
#include "platform/core/RefCountedObject.h"

class DeltaTimer;
class ScriptMusicRequests;

// Up to 4 task handles, each set up from a task row of table 112 with its game condition.
struct EncounterTaskList {
    static constexpr uint32_t kCapacity = 4;
    uint64_t count = 0;
    ScriptTaskHandle handles[kCapacity];
    int32_t rows[kCapacity] = {};
    uint32_t conditions[kCapacity] = {};

    void Add(int32_t row, uint32_t condition, int32_t encounterId);
    void Reset();
};

struct EncounterPhaseInfo {
    EncounterTaskList tasks;
    int32_t notices[4] = {};  // default, variant 1, variant 3, variant 4
    uint8_t variant = 0;
    bool noticeEnabled = false;
    bool hudEnabled = false;
    bool noticeShown = false;
    bool closed = false;
    int32_t music = 0;
};

// The phase records: fixed once made (their task handles cannot move).
class EncounterPhaseArray {
public:
    // Makes `count` fresh records; the old ones are dropped (their handles reset).
    void Resize(uint32_t count)
    {
        m_items = count != 0 ? std::make_unique<EncounterPhaseInfo[]>(count) : nullptr;
        m_count = count;
    }
    uint32_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    EncounterPhaseInfo& operator[](uint32_t i) { return m_items[i]; }
    const EncounterPhaseInfo& operator[](uint32_t i) const { return m_items[i]; }
    EncounterPhaseInfo& back() { return m_items[m_count - 1]; }
    EncounterPhaseInfo* begin() { return m_items.get(); }
    EncounterPhaseInfo* end() { return m_items.get() + m_count; }
    const EncounterPhaseInfo* begin() const { return m_items.get(); }
    const EncounterPhaseInfo* end() const { return m_items.get() + m_count; }

private:
    std::unique_ptr<EncounterPhaseInfo[]> m_items;
    uint32_t m_count = 0;
};

struct EncounterDescription {
    int32_t ownerId = 0;
    int32_t ownerKind = 0;
    uint32_t ownerPresent = 0;
    uint32_t phaseCount = 0;
    int32_t encounterId = 0;
    bool hasNotice = false;
    bool waitForDelay = false;
    bool deferNotice = false;
    bool usePhaseFlag = false;
    bool restartOnHold = false;
    bool suppressSuccessMusic = false;
    ScriptMusicRequests* music = nullptr;
};

class EncounterNotifier final : public RefCountedObject {
public:
    static constexpr uint32_t kEventStarted = 2013;
    static constexpr uint32_t kEventWon = 2014;
    static constexpr uint32_t kEventEnded = 2020;
    static constexpr float kEndedNoticeDelay = 180.0f;

    // A new notifier with one reference, or null.
    static EncounterNotifier* Create(const EncounterDescription& description);

    void Start();
    void End(bool success);
    void Update(DeltaTimer& timer);
    bool IsNoticeReady() const;
    void SetTasksActive(bool on);
    bool AreTasksIdle() const;
    void ResetTasks();
    void MusicStart();
    void MusicStartHeld();
    void MusicReissueIfLayer(int32_t layer);
    void MusicPhaseIfLayer(int32_t layer, uint32_t phaseIndex);
    void EnterPhase(uint32_t phaseIndex, bool notifyMusic, bool startTask);
    void ShowPhaseNotice(uint32_t phaseIndex, int32_t hudValue);
    // Starts or stops the task list of one phase.
    void SetPhaseTasks(uint32_t phaseIndex, bool on);
    bool ArePhaseTasksIdle(uint32_t phaseIndex) const;

    EncounterPhaseArray phases;
    int32_t startNotice = 0;
    int32_t noticeValue = 0;
    float noticeDelay = 0.0f;
    bool hasNotice = false;
    bool waitForDelay = false;
    bool deferNotice = false;
    bool noticeDeferred = false;
    EncounterTaskList startTasks;
    EncounterTaskList endTasks;
    BattleMusicController music;
    int32_t startMusic = 0;
    int32_t successMusic = 0;
    int32_t endMusic = 0;
    int32_t overrideMusic = 0;
    int32_t encounterId = 0;
    bool tasksActive = false;
    bool started = false;
    bool fanfare = false;
    bool useOverride = false;

private:
    EncounterNotifier() = default;
    void Initialize(const EncounterDescription& description);
    void SetUpMusic(const EncounterDescription& description);
    void SetUpNotices(const EncounterDescription& description);
    void SetUpTasks();
    void Broadcast(uint32_t eventId) const;
    static void StartFirstQualifying(EncounterTaskList& list);
    static bool NoticeHeld();
    int32_t Music(int32_t value) const { return useOverride ? overrideMusic : value; }
};

// Shows notice row `noticeRow` of table 893 with the value (nothing without the rows).
void ShowEncounterNotice(int32_t noticeRow, int32_t value);
