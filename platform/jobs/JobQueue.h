#pragma once
// JobQueue: a recycling list of job pointers whose spare nodes come in blocks of 256. One block
// is taken when the queue is made; further blocks when the spare nodes run out.
#include "platform/jobs/RecyclingList.h"

class Job;

class JobQueue : public RecyclingList<Job*> {
public:
    static constexpr uint32_t kNodesPerBlock = 256;
    JobQueue() : RecyclingList<Job*>(kNodesPerBlock) { m_valid = Reserve(); }
    bool IsValid() const { return m_valid; }

private:
    bool m_valid;
};
