#include "game/jobs/FrameJob.h"

#include "host/clock/HostClock.h"

bool FrameJob::BindBody(const FrameDelegate& body)
{
    if (GetState() == kJobQueued) {
        return false;
    }
    m_body = body;
    return true;
}

void FrameJob::RunBody()
{
    if (m_body.IsBound() && m_timer != nullptr) {
        const int64_t begin = host::ReadCounter();
        m_body.Invoke(*m_timer);
        AddRunTicks(static_cast<uint64_t>(host::ReadCounter() - begin));
    }
}

void FrameJob::Run()
{
    RunBody();
    Complete();
}
