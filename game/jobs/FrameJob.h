#pragma once
// A platform job whose run calls a bound frame target (FrameDelegate) with a frame timer and
// then completes the job. The timer it passes lives in the derived job. Run statistics
// (counter ticks spent in the target, runs) are the job's own.
#include "game/jobs/FrameDelegate.h"
#include "platform/jobs/Job.h"

class FrameJob : public Job {
public:
    explicit FrameJob(host::Event* completionEvent = nullptr) : Job(completionEvent) {}

    // Binding is refused (false) while the job is queued or running.
    bool BindBody(const FrameDelegate& body);
    const FrameDelegate& Body() const { return m_body; }

    // Timed call of the target with the job's timer, then Complete.
    void Run() override;

protected:
    // The timed call alone.
    void RunBody();
    void SetTimer(DeltaTimer* timer) { m_timer = timer; }

private:
    FrameDelegate m_body;
    DeltaTimer* m_timer = nullptr;
};
