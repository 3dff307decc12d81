// One frame of the whole frame phase graph with empty callbacks and empty job bodies on eight
// game workers: the walk over 369 phases and 278 nodes, 50 submits and 31 joins.
#include <benchmark/benchmark.h>

#include "game/loop/FrameStepRegistry.h"
#include "game/app/GameLoop.h"
#include "platform/core/DeltaTimer.h"

namespace {

void BM_FullFrameGraph(benchmark::State& state)
{
    ClearFrameStepRegistrations();
    GameLoop loop;
    if (!loop.BuildWorldSystems(nullptr, 8)) {
        state.SkipWithError("world could not be built");
        return;
    }
    // Run up to the running state so no start-up pass runs inside the measurement.
    DeltaTimer timer;
    timer.Start();
    for (int i = 0; i < 16; ++i) {
        loop.Update(timer);
        loop.SubmitRendererFrameJob();
    }
    for (auto _ : state) {
        loop.Update(timer);
        loop.SubmitRendererFrameJob();
    }
    loop.Shutdown();
}
BENCHMARK(BM_FullFrameGraph)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
