#pragma once
// ProgressQueue: the queue of progress snapshots. One instance, created by the world-system builder
// and reached through g_progressQueue from then until the builder's destroy pass. While enabled it
// takes reports (a stage of a destructible reached, ...) each with a snapshot of the play state,
// keeping the last 100 in its log; the online layer sends them on. Reports may come from any
// thread: the log is guarded by the queue's lock.
#include <cstdint>
#include <mutex>

#include "game/world/WorldObject.h"
#include "story/ProgressSnapshot.h"

class ProgressQueue : public WorldObject<ProgressQueue> {
public:
    ProgressQueue() = default;
    ~ProgressQueue() override;

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // Fills the snapshot with the current play state: the tracked quest's name and the map handle
    // as the queue was last told them.
    void CaptureProgressSnapshot(ProgressSnapshot& snapshot) const;
    void SetTrackedQuestName(const char* name);
    void SetMapHandle(uint64_t handle) { m_mapHandle = handle; }

    // While enabled: captures a snapshot and appends {report, snapshot} (the oldest entry goes
    // when 100 are held); answers true. Otherwise the report is destroyed and false answered.
    bool Report(ProgressReport* report);

    uint64_t GetEntryCount() const;
    // A copy of the log's entry i (null report past the end).
    ProgressSnapshotLog::Entry GetEntry(uint64_t i) const;

private:
    mutable std::mutex m_lock;
    bool m_enabled = true;
    char m_trackedQuest[ProgressSnapshot::kTextSize] = {};
    uint64_t m_mapHandle = 0;
    ProgressSnapshotLog m_log;
};

extern ProgressQueue* g_progressQueue;
