#include "platform/jobs/CallableJobs.h"

#include <thread>

#include "platform/jobs/JobClock.h"

namespace {

// Runs `call` between two counter readings and returns the ticks it took.
template <class F>
uint64_t Measure(F&& call) {
    const int64_t start = ReadJobClock();
    call();
    const int64_t end = ReadJobClock();
    return end > start ? static_cast<uint64_t>(end - start) : 0;
}

}  // namespace

void CallbackJob::Run() {
    if (m_function) {
        AddRunTicks(Measure([this] { m_function(); }));
    }
    Complete();
}

void EventJobBase::WaitIfRunning() {
    if (GetState() == kJobQueued) {
        Wait();
    }
}

void EventJobBase::Rearm() {
    WaitIfRunning();
    Job::Rearm();
}

void EventJobBase::Wait() {
    GetCompletionEvent()->Wait();
    WaitUntilDone();
}

void EventJob::Run() {
    if (m_function) {
        AddRunTicks(Measure([this] { m_function(); }));
    }
    Complete();
}

ScopedJob::~ScopedJob() {
    while (GetState() == kJobQueued) {
        std::this_thread::yield();
    }
}

void ContextEventJob::Run() {
    if (m_function) {
        uint64_t context = m_context;
        AddRunTicks(Measure([this, &context] { m_function(&context); }));
    }
    Complete();
}

void WorkerEventJob::Run() {
    if (m_function) {
        uint32_t value32 = m_value32;
        uint64_t value64 = m_value64;
        AddRunTicks(Measure([this, &value32, &value64] { m_function(&value32, &value64); }));
    }
    Complete();
}

void FourValueJob::Run() {
    if (m_function) {
        uint64_t values[4] = {m_values[0], m_values[1], m_values[2], m_values[3]};
        AddRunTicks(Measure([this, &values] { m_function(&values[0], &values[1], &values[2], &values[3]); }));
    }
    Complete();
}

FourValueEventJob::~FourValueEventJob() {
    if (GetState() == kJobQueued) {
        Wait();
    }
}

void FourValueEventJob::Rearm() {
    if (GetState() == kJobQueued) {
        Wait();
    }
    Job::Rearm();
}

void FourValueEventJob::Wait() {
    m_event.Wait();
    WaitUntilDone();
}

ArgumentJob::~ArgumentJob() {
    while (GetState() == kJobQueued) {
        std::this_thread::yield();
    }
}

void ArgumentJob::Run() {
    if (m_function) {
        const uint32_t argument = m_argument;
        AddRunTicks(Measure([this, argument] { m_function(argument); }));
    }
    Complete();
}

void ByteArgumentJob::Run() {
    if (m_function) {
        uint8_t argument = m_argument;
        AddRunTicks(Measure([this, &argument] { m_function(&argument); }));
    }
    Complete();
}

void TripleArgumentJob::Run() {
    if (m_function) {
        uint32_t value32 = m_value32;
        uint64_t values[2] = {m_values[0], m_values[1]};
        AddRunTicks(Measure([this, &value32, &values] { m_function(&value32, &values[0], &values[1]); }));
    }
    Complete();
}
