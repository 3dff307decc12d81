#pragma once
// RenderWorkerThread: one of the device's render workers. Each frame end sets its start event;
// it translates its share of the frame's packets (GpuDevice::ExecuteCommandLists) and sets its
// done event, which the next frame's middle step waits for. The device starts it at start-up and
// stops it at shutdown (RequestStop, start event, join). Owned by the device.
#include "host/sync/Event.h"
#include "platform/jobs/Thread.h"

#include <cstdint>

class GpuDevice;

class RenderWorkerThread final : public Thread {
public:
    RenderWorkerThread(GpuDevice& device, uint32_t worker) : m_device(device), m_worker(worker) {}
    ~RenderWorkerThread() override;

    uint32_t Worker() const { return m_worker; }
    host::Event& StartEvent() { return m_start; }
    host::Event& DoneEvent() { return m_done; }
    // Asks the thread to end and waits until it has.
    void Stop();

    void Run() override;

private:
    GpuDevice& m_device;
    uint32_t m_worker;
    host::Event m_start{false, false};
    host::Event m_done{false, false};
};
