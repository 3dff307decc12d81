#include "story/ProgressQueue.h"

#include <cstring>

ProgressQueue* g_progressQueue = nullptr;

ProgressQueue::~ProgressQueue()
{
    m_log.Clear();
    g_progressQueue = nullptr;
}

void ProgressQueue::SetTrackedQuestName(const char* name)
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::memset(m_trackedQuest, 0, sizeof(m_trackedQuest));
    if (name != nullptr) {
        std::strncpy(m_trackedQuest, name, sizeof(m_trackedQuest) - 1);
    }
}

void ProgressQueue::CaptureProgressSnapshot(ProgressSnapshot& snapshot) const
{
    std::memcpy(snapshot.text, m_trackedQuest, sizeof(snapshot.text));
    snapshot.SetMapHandle(m_mapHandle);
}

bool ProgressQueue::Report(ProgressReport* report)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_enabled) {
        delete report;
        return false;
    }
    ProgressSnapshot snapshot;
    ProgressSnapshot::Clear(snapshot);
    CaptureProgressSnapshot(snapshot);
    m_log.Append(report, snapshot);
    return true;
}

uint64_t ProgressQueue::GetEntryCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_log.count;
}

ProgressSnapshotLog::Entry ProgressQueue::GetEntry(uint64_t i) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (i >= m_log.count) {
        ProgressSnapshotLog::Entry none{};
        return none;
    }
    return m_log.entries[i];
}
