// MotionClockSystem::UpdateMotions over 10,000 kind-1 motions (oscillating translations with the
// ease on, half of them following the shared clock; steady, so they run in the clock system's
// batch after the first frame), each writing its node's local transform, against its peer: a plain loop computing one std::sin per motion over an array of as many
// phases.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "entity/model/ModelSetNode.h"
#include "entity/model/MotionClockSystem.h"
#include "entity/model/ProceduralMotion.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/SceneNodePool.h"

namespace {

constexpr uint32_t kMotions = 10000;

std::vector<uint8_t> OscillationRecord(uint32_t i)
{
    std::vector<uint8_t> record(32, 0);
    const int32_t kind = 1;
    const int32_t axis = static_cast<int32_t>(i % 3);
    const float amplitude = 0.5f + 0.001f * static_cast<float>(i % 100);
    const uint32_t period = 30 + i % 60;
    const int32_t ease = 1;
    const float factor = 0.5f;
    const float strength = 0.7f;
    std::memcpy(record.data(), &kind, 4);
    std::memcpy(record.data() + 4, &axis, 4);
    std::memcpy(record.data() + 8, &amplitude, 4);
    std::memcpy(record.data() + 12, &period, 4);
    std::memcpy(record.data() + 16, &ease, 4);
    std::memcpy(record.data() + 20, &factor, 4);
    record[24] = static_cast<uint8_t>(i & 1);
    std::memcpy(record.data() + 28, &strength, 4);
    return record;
}

void BM_UpdateMotions(benchmark::State& state)
{
    SceneNodePoolParameters parameters;
    parameters.capacity = 2 * kMotions + 64;
    SceneNodePool::Create(parameters);
    {
        std::vector<std::vector<uint8_t>> records;
        std::vector<std::unique_ptr<ModelSetNode>> nodes;
        auto* block = static_cast<uint8_t*>(::operator new(size_t{kMaxProceduralMotionSize} * kMotions, std::align_val_t(16)));
        MotionClockSystem system;
        for (uint32_t i = 0; i < kMotions; ++i) {
            records.push_back(OscillationRecord(i));
            nodes.push_back(std::make_unique<ModelSetNode>(nullptr, 1));
            nodes.back()->EnsureMotionNode();
            ProceduralMotion* motion =
                CreateProceduralMotion(records.back().data(), block + size_t{kMaxProceduralMotionSize} * i, nodes.back().get());
            motion->Randomize();
            system.AddMotion(motion);
        }
        DeltaTimer frame;
        frame.delta = 10000;  // 1/30 s
        SceneNodePool* pool = SceneNodePool::Get();
        for (auto _ : state) {
            // As in a frame, every node starts clean: the pool's update (untimed) clears the
            // dirty marks that the motions set again.
            state.PauseTiming();
            pool->UpdateDirtyNodes();
            state.ResumeTiming();
            system.UpdateMotions(frame);
            benchmark::ClobberMemory();
        }
        for (uint32_t i = 0; i < kMotions; ++i) {
            auto* motion = reinterpret_cast<ProceduralMotion*>(block + size_t{kMaxProceduralMotionSize} * i);
            system.RemoveMotion(motion);
            motion->~ProceduralMotion();
        }
        ::operator delete(block, std::align_val_t(16));
        nodes.clear();
    }
    SceneNodePool::Destroy();
    state.SetItemsProcessed(state.iterations() * kMotions);
}
BENCHMARK(BM_UpdateMotions)->Unit(benchmark::kMicrosecond);

void BM_PlainSinLoop(benchmark::State& state)
{
    std::vector<float> phases(kMotions);
    std::vector<float> out(kMotions);
    for (uint32_t i = 0; i < kMotions; ++i) {
        phases[i] = 0.001f * static_cast<float>(i);
    }
    for (auto _ : state) {
        for (uint32_t i = 0; i < kMotions; ++i) {
            phases[i] += 1.0f / 30.0f;
            out[i] = std::sin(phases[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMotions);
}
BENCHMARK(BM_PlainSinLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
