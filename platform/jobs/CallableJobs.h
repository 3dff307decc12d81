#pragma once
// The jobs that run a Callable. Each measures the callable's run time (for the pools' load
// balancing) and completes itself afterwards.
//   CallbackJob      callable();                          no event
//   EventJob         callable();                          manual-reset completion event
//   ScopedJob        callable();                          waits for itself when destroyed
//   ContextEventJob  callable(&context);                  one 64-bit value, event
//   WorkerEventJob   callable(&value32, &value64);        two values, event (pool start-up)
//   FourValueEventJob callable(&a, &b, &c, &d);           four 64-bit values, event
//   ArgumentJob      callable(argument32);                waits for itself when destroyed
//   ByteArgumentJob  callable(&byte);                     one 8-bit value, event
//   TripleArgumentJob callable(&value32, &a64, &b64);     three values, event
// The event jobs wait for a running job before they are re-armed or destroyed.
#include <cstdint>

#include "host/sync/Event.h"
#include "platform/jobs/Callable.h"
#include "platform/jobs/Job.h"

class CallbackJob : public Job {
public:
    CallbackJob() = default;
    explicit CallbackJob(const Callable<void()>& function) : m_function(function) {}

    void SetFunction(const Callable<void()>& function) { m_function = function; }
    void Run() override;
    virtual void WaitForCompletion() {}

protected:
    explicit CallbackJob(host::Event* event) : Job(event) {}

private:
    Callable<void()> m_function;
};

// Owns its completion event; the event is made before the job base can use it.
class OwnedCompletionEvent {
protected:
    OwnedCompletionEvent() : m_event(true, false) {}
    host::Event m_event;
};

// The completion event, the waits and the re-arm shared by the jobs that own an event.
// Each final class waits for a running job in its own destructor (WaitIfRunning), before any
// of its members go.
class EventJobBase : private OwnedCompletionEvent, public Job {
public:
    // Waits when still running, then re-arms.
    void Rearm() override;
    virtual void WaitForCompletion() { Wait(); }
    // Waits for the completion event (no time-out), then for the done state.
    virtual void Wait();

protected:
    EventJobBase() : Job(&m_event) {}
    void WaitIfRunning();
};

class EventJob : public EventJobBase {
public:
    EventJob() = default;
    explicit EventJob(const Callable<void()>& function) : m_function(function) {}
    ~EventJob() override { WaitIfRunning(); }

    void SetFunction(const Callable<void()>& function) { m_function = function; }
    void Run() override;

private:
    Callable<void()> m_function;
};

class ScopedJob : public CallbackJob {
public:
    using CallbackJob::CallbackJob;
    ~ScopedJob() override;
    void WaitForCompletion() override { WaitUntilDone(); }
};

class ContextEventJob : public EventJobBase {
public:
    ContextEventJob() = default;
    ~ContextEventJob() override { WaitIfRunning(); }

    void SetFunction(const Callable<void(uint64_t*)>& function) { m_function = function; }
    void SetContext(uint64_t context) { m_context = context; }
    uint64_t GetContext() const { return m_context; }
    void Run() override;

private:
    Callable<void(uint64_t*)> m_function;
    uint64_t m_context = 0;
};

class WorkerEventJob : public EventJobBase {
public:
    WorkerEventJob() = default;
    ~WorkerEventJob() override { WaitIfRunning(); }

    void SetFunction(const Callable<void(uint32_t*, uint64_t*)>& function) { m_function = function; }
    void SetValues(uint32_t value32, uint64_t value64) {
        m_value32 = value32;
        m_value64 = value64;
    }
    void Run() override;

private:
    Callable<void(uint32_t*, uint64_t*)> m_function;
    uint32_t m_value32 = 0;
    uint64_t m_value64 = 0;
};

// The callable and four 64-bit values of FourValueEventJob, without an event; never made alone.
class FourValueJob : public Job {
public:
    void SetFunction(const Callable<void(uint64_t*, uint64_t*, uint64_t*, uint64_t*)>& function) { m_function = function; }
    void SetValues(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
        m_values[0] = a;
        m_values[1] = b;
        m_values[2] = c;
        m_values[3] = d;
    }
    void Run() override;
    virtual void WaitForCompletion() {}

protected:
    FourValueJob() = default;
    explicit FourValueJob(host::Event* event) : Job(event) {}

private:
    Callable<void(uint64_t*, uint64_t*, uint64_t*, uint64_t*)> m_function;
    uint64_t m_values[4] = {};
};

class FourValueEventJob : private OwnedCompletionEvent, public FourValueJob {
public:
    FourValueEventJob() : FourValueJob(&m_event) {}
    ~FourValueEventJob() override;
    void Rearm() override;
    void WaitForCompletion() override { Wait(); }
    void Wait();
};

// A ScopedJob whose callable also receives a 32-bit argument (a job index or a sweep number).
class ArgumentJob : public CallbackJob {
public:
    ArgumentJob() = default;
    ~ArgumentJob() override;

    void SetFunction(const Callable<void(uint32_t)>& function) { m_function = function; }
    void SetArgument(uint32_t argument) { m_argument = argument; }
    uint32_t GetArgument() const { return m_argument; }
    void Run() override;
    void WaitForCompletion() override { WaitUntilDone(); }

private:
    Callable<void(uint32_t)> m_function;
    uint32_t m_argument = 0;
};

// An event job with one 8-bit argument, passed by address.
class ByteArgumentJob : public EventJobBase {
public:
    ByteArgumentJob() = default;
    ~ByteArgumentJob() override { WaitIfRunning(); }

    void SetFunction(const Callable<void(uint8_t*)>& function) { m_function = function; }
    void SetArgument(uint8_t argument) { m_argument = argument; }
    uint8_t GetArgument() const { return m_argument; }
    void Run() override;

private:
    Callable<void(uint8_t*)> m_function;
    uint8_t m_argument = 0;
};

// An event job with a 32-bit and two 64-bit arguments, passed by address.
class TripleArgumentJob : public EventJobBase {
public:
    TripleArgumentJob() = default;
    ~TripleArgumentJob() override { WaitIfRunning(); }

    void SetFunction(const Callable<void(uint32_t*, uint64_t*, uint64_t*)>& function) { m_function = function; }
    void SetArguments(uint32_t value32, uint64_t a, uint64_t b)
    {
        m_value32 = value32;
        m_values[0] = a;
        m_values[1] = b;
    }
    void Run() override;

private:
    Callable<void(uint32_t*, uint64_t*, uint64_t*)> m_function;
    uint32_t m_value32 = 0;
    uint64_t m_values[2] = {};
};
