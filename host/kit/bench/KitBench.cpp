// Kit benchmarks, each against its peer in the same run:
//  - model-space sync of a 150-bone pose against a plain loop composing the same transforms
//    (target: at most 1.2x);
//  - an in-place container load against a memcpy of the bytes plus FlatBuffers verification
//    (target: at most 1.1x).
#include "host/kit/kit_anim.h"
#include "host/kit/kit_container.h"
#include "host/kit/kit_container_generated.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr int kBones = 150;

kit::QsTransform BenchTransform(std::mt19937& rng)
{
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    kit::Quat q = kit::Quat{d(rng), d(rng), d(rng), d(rng) + 0.5f}.Normalized();
    return kit::QsTransform::Make({d(rng), d(rng), d(rng)}, q);
}

// A character-like tree: chains of a few bones hanging off earlier bones.
kit::Skeleton BenchSkeleton()
{
    std::mt19937 rng(1);
    std::vector<std::string> names;
    std::vector<int16_t> parents;
    std::vector<kit::QsTransform> reference;
    for (int i = 0; i < kBones; ++i) {
        names.push_back("b" + std::to_string(i));
        int parent = i == 0 ? -1 : (i % 4 == 0 ? std::uniform_int_distribution<int>(0, i - 1)(rng) : i - 1);
        parents.push_back(static_cast<int16_t>(parent));
        reference.push_back(BenchTransform(rng));
    }
    return kit::Skeleton::Make("bench", names, parents, reference);
}

void BM_PoseSyncModelSpace(benchmark::State& state)
{
    kit::Skeleton skeleton = BenchSkeleton();
    kit::Pose pose(skeleton);
    for (auto _ : state) {
        pose.AccessUnsyncedLocalSpace();  // every model entry out of date
        pose.SyncModelSpace();
        benchmark::DoNotOptimize(pose.ModelArray().data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PoseSyncModelSpace);

void BM_PlainComposeLoop(benchmark::State& state)
{
    kit::Skeleton skeleton = BenchSkeleton();
    std::vector<kit::QsTransform> local(skeleton.ReferencePose(), skeleton.ReferencePose() + kBones);
    std::vector<kit::QsTransform> model(kBones);
    const int16_t* parents = skeleton.Parents();
    for (auto _ : state) {
        for (int i = 0; i < kBones; ++i)
            model[i] = parents[i] < 0 ? local[i] : kit::QsTransform::Mul(model[parents[i]], local[i]);
        benchmark::DoNotOptimize(model.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainComposeLoop);

// A skeleton file's worth of objects plus a raw animation of the same skeleton.
std::vector<uint8_t> BenchContainer()
{
    kit::Skeleton skeleton = BenchSkeleton();
    std::mt19937 rng(2);
    std::vector<kit::QsTransform> frames;
    for (int i = 0; i < 30 * kBones; ++i)
        frames.push_back(BenchTransform(rng));
    kit::ContainerWriter writer;
    writer.Add(skeleton);
    kit::AnimationBinding binding;
    binding.skeletonName = "bench";
    for (int i = 0; i < kBones; ++i)
        binding.trackToBone.push_back(static_cast<int16_t>(i));
    writer.Add(binding);
    writer.Add(kit::Animation::MakeRaw(1.0f, 30, kBones, 0, frames));
    return writer.Finish();
}

struct AlignedBytes {
    explicit AlignedBytes(const std::vector<uint8_t>& bytes)
        : size(bytes.size()), data(static_cast<uint8_t*>(std::aligned_alloc(16, (bytes.size() + 15) & ~size_t{15})))
    {
        std::memcpy(data, bytes.data(), size);
    }
    ~AlignedBytes() { std::free(data); }
    size_t size;
    uint8_t* data;
};

void BM_ContainerLoadInPlace(benchmark::State& state)
{
    AlignedBytes bytes(BenchContainer());
    kit::Container container;
    for (auto _ : state) {
        kit::ContainerResult result = container.Load(bytes.data, bytes.size);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size));
}
BENCHMARK(BM_ContainerLoadInPlace);

void BM_MemcpyAndVerify(benchmark::State& state)
{
    AlignedBytes bytes(BenchContainer());
    AlignedBytes target(BenchContainer());
    for (auto _ : state) {
        std::memcpy(target.data, bytes.data, bytes.size);
        flatbuffers::Verifier verifier(target.data, target.size);
        bool ok = kit::schema::VerifyRootBuffer(verifier);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size));
}
BENCHMARK(BM_MemcpyAndVerify);

}  // namespace
