#include "gpu/RenderWorkerThread.h"

#include "gpu/GpuDevice.h"

RenderWorkerThread::~RenderWorkerThread()
{
    Stop();
}

void RenderWorkerThread::Stop()
{
    if (!IsStarted() || IsFinished())
        return;
    RequestStop();
    m_start.Set();
    WaitFinished();
}

void RenderWorkerThread::Run()
{
    for (;;) {
        m_start.Wait();
        if (IsStopRequested())
            return;
        m_device.ExecuteCommandLists(m_worker);
        m_done.Set();
    }
}
