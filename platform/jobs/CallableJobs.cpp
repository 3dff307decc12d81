#include "platform/jobs/CallableJobs.h"

#include <thread>

#include "host/clock/HostClock.h"

namespace {

// Runs `call` between two counter readings and returns the ticks it took.
template <class F>
uint64_t Measure(F&& call) {
    const int64_t start = host::ReadCounter();
    call();
    const int64_t end = host::ReadCounter();
    return end > start ? static_cast<uint64_t>(end - start) : 0;
}

// Waits for a running event job: its event first, then its done state.
void WaitForEventJob(Job& job) {
    job.GetCompletionEvent()->Wait();
    job.WaitUntilDone();
}

}  // namespace

void CallbackJob::Run() {
    if (m_function) {
        AddRunTicks(Measure([this] { m_function(); }));
    }
    Complete();
}

EventJob::~EventJob() {
    if (GetState() == kJobQueued) {
        Wait();
    }
}

void EventJob::Rearm() {
    if (GetState() == kJobQueued) {
        Wait();
    }
    Job::Rearm();
}

void EventJob::Run() {
    if (m_function) {
        AddRunTicks(Measure([this] { m_function(); }));
    }
    Complete();
}

void EventJob::Wait() { WaitForEventJob(*this); }

ScopedJob::~ScopedJob() {
    while (GetState() == kJobQueued) {
        std::this_thread::yield();
    }
}

ContextEventJob::~ContextEventJob() {
    if (GetState() == kJobQueued) {
        Wait();
    }
}

void ContextEventJob::Rearm() {
    if (GetState() == kJobQueued) {
        Wait();
    }
    Job::Rearm();
}

void ContextEventJob::Run() {
    if (m_function) {
        uint64_t context = m_context;
        AddRunTicks(Measure([this, &context] { m_function(&context); }));
    }
    Complete();
}

void ContextEventJob::Wait() { WaitForEventJob(*this); }

WorkerEventJob::~WorkerEventJob() {
    if (GetState() == kJobQueued) {
        Wait();
    }
}

void WorkerEventJob::Rearm() {
    if (GetState() == kJobQueued) {
        Wait();
    }
    Job::Rearm();
}

void WorkerEventJob::Run() {
    if (m_function) {
        uint32_t value32 = m_value32;
        uint64_t value64 = m_value64;
        AddRunTicks(Measure([this, &value32, &value64] { m_function(&value32, &value64); }));
    }
    Complete();
}

void WorkerEventJob::Wait() { WaitForEventJob(*this); }
