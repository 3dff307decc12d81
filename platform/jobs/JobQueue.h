#pragma once
// JobQueue: a first-in first-out queue of jobs, linked through the jobs themselves. A job is in
// at most one worker queue at a time (only while it is queued), so queueing takes no memory and
// cannot fail, and taking a given job out needs no search. Not thread-safe: the owning worker's
// lock guards the queue and the links of the jobs in it.
#include <cstdint>

#include "platform/jobs/Job.h"

class JobQueue {
public:
    JobQueue() = default;
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    bool IsEmpty() const { return m_first == nullptr; }
    uint32_t Count() const { return m_count; }
    Job* First() const { return m_first; }
    static Job* Next(const Job* job) { return job->m_queueNext; }
    bool Contains(const Job* job) const { return job->m_queue == this; }

    // Appends a job that is in no queue.
    void PushBack(Job* job) {
        job->m_queue = this;
        job->m_queueNext = nullptr;
        job->m_queuePrevious = m_last;
        if (m_last != nullptr) {
            m_last->m_queueNext = job;
        } else {
            m_first = job;
        }
        m_last = job;
        ++m_count;
    }

    // The first job, taken out; null when empty.
    Job* PopFront() {
        Job* job = m_first;
        if (job != nullptr) {
            Unlink(job);
        }
        return job;
    }

    // Takes out a job of this queue; false (and nothing changes) when the job is not in it.
    bool Remove(Job* job) {
        if (!Contains(job)) {
            return false;
        }
        Unlink(job);
        return true;
    }

private:
    void Unlink(Job* job) {
        if (job->m_queuePrevious != nullptr) {
            job->m_queuePrevious->m_queueNext = job->m_queueNext;
        } else {
            m_first = job->m_queueNext;
        }
        if (job->m_queueNext != nullptr) {
            job->m_queueNext->m_queuePrevious = job->m_queuePrevious;
        } else {
            m_last = job->m_queuePrevious;
        }
        job->m_queuePrevious = nullptr;
        job->m_queueNext = nullptr;
        job->m_queue = nullptr;
        --m_count;
    }

    Job* m_first = nullptr;
    Job* m_last = nullptr;
    uint32_t m_count = 0;
};
