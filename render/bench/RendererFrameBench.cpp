// An empty ready frame of the renderer (the 38 passes of their least classes, no views) against
// the bare general pool running the same eight fan-outs and joins of W jobs. The device's own
// frame steps are left out: each iteration only resets the recorders, as the device's begin-frame
// step does.
#include "data/resource/ResourceManager.h"
#include "gpu/GpuDevice.h"
#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"
#include "host/clock/HostClock.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"
#include "render/Renderer.h"
#include "render/core/RenderJobPools.h"
#include "render/core/RenderTaskDispatcher.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kWorkers = 2;
constexpr uint32_t kFanOuts = 8;

struct RendererBench {
    JobWorkerPool general;
    JobWorkerPool background;
    GpuDevice* device = nullptr;
    Renderer* renderer = nullptr;

    RendererBench()
    {
        general.Start(host::kThreadPriorityNormal, kWorkers, 0);
        background.Start(host::kThreadPriorityNormal, 6, 0);
        RenderJobPools::Set(&general, &background);
        device = GpuDevice::Create();
        device->SetGeneralJobPool(&general);
        GpuDeviceDesc description;
        description.vsync = 0;
        description.windowStyle &= ~kWindowStyleVisible;
        device->Initialize(description);
        renderer = Renderer::Create();
        renderer->Initialize(Renderer::DefaultSettings());
        while (!renderer->GetNoiseTables().IsDone())
            std::this_thread::yield();
        for (int frame = 0; frame < 4 && !renderer->IsReady(); ++frame)
            Frame();
    }
    ~RendererBench()
    {
        renderer->Shutdown();
        Renderer::Destroy();
        device->Shutdown();
        device->ReleaseNativeDevice();
        GpuDevice::Destroy();
        RenderJobPools::Set(nullptr, nullptr);
        general.Stop();
        background.Stop();
    }
    void ResetRecorders()
    {
        device->GetCommandMemoryState().BeginFrame();
        for (uint32_t i = 0; i < GpuDevice::kMaxRecorders; ++i)
            if (GpuCommandList* recorder = device->GetRecorder(i))
                recorder->Reset();
    }
    void Frame()
    {
        if (RenderTaskDispatcher* dispatcher = renderer->GetTaskDispatcher())
            dispatcher->Reset();
        renderer->BeginFrame();
        renderer->Update();
        renderer->RunVisibility();
        renderer->EndFrame();
    }
};

RendererBench& Bench()
{
    static RendererBench bench;
    return bench;
}

void BM_EmptyReadyFrame(benchmark::State& state)
{
    RendererBench& bench = Bench();
    if (!bench.renderer->IsReady()) {
        state.SkipWithError("the renderer did not become ready");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bench.ResetRecorders();
        state.ResumeTiming();
        bench.Frame();
    }
}
BENCHMARK(BM_EmptyReadyFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same eight groups on the bare pool: W empty jobs and a join each, queued without waking,
// woken once, joined.
void BM_BarePoolFanOuts(benchmark::State& state)
{
    JobWorkerPool& pool = Bench().general;
    std::unique_ptr<ScopedJob[]> jobs[kFanOuts];
    EventJob joins[kFanOuts];
    for (uint32_t group = 0; group < kFanOuts; ++group) {
        jobs[group].reset(new ScopedJob[kWorkers]);
        for (uint32_t j = 0; j < kWorkers; ++j) {
            jobs[group][j].SetFunction(Callable<void()>::FromFunctor([] {}));
            joins[group].AddPrerequisite(&jobs[group][j]);
        }
    }
    for (auto _ : state) {
        for (uint32_t group = 0; group < kFanOuts; ++group) {
            joins[group].Rearm();
            for (uint32_t j = 0; j < kWorkers; ++j) {
                jobs[group][j].Rearm();
                pool.QueueToWorker(j, &jobs[group][j]);
            }
            pool.Queue(&joins[group]);
            pool.WakeAll();
            joins[group].Wait();
        }
    }
}
BENCHMARK(BM_BarePoolFanOuts)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
