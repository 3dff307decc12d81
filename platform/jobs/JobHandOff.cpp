#include "platform/jobs/JobHandOff.h"

namespace {

struct HandOffSlot {
    const JobWorkerPool* pool = nullptr;
    Job* job = nullptr;
};

thread_local HandOffSlot t_slot;

}  // namespace

JobHandOffScope::JobHandOffScope(const JobWorkerPool* pool) : m_previousPool(t_slot.pool), m_previousJob(t_slot.job) {
    t_slot.pool = pool;
    t_slot.job = nullptr;
}

JobHandOffScope::~JobHandOffScope() {
    t_slot.pool = m_previousPool;
    t_slot.job = m_previousJob;
}

bool JobHandOffScope::CanAccept(const JobWorkerPool* pool) {
    return pool != nullptr && t_slot.pool == pool && t_slot.job == nullptr;
}

void JobHandOffScope::Give(Job* job) { t_slot.job = job; }

Job* JobHandOffScope::Take() {
    Job* job = t_slot.job;
    t_slot.job = nullptr;
    return job;
}
