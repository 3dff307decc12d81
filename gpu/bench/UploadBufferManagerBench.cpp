// Uploads of 64 KiB blocks: UploadBufferManager::Allocate, a write of the block, then
// CopyToBuffer (its copy into the mapped page and the recorded copy), with the frame's
// submission every 256 blocks, against a plain memcpy of the same bytes.
#include "gpu/UploadBufferManager.h"

#include "gpu/TexturePitch.h"

#include "host/gpu/Allocator.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kBlock = 64 * 1024;
constexpr int kBlocksPerFrame = 256;

void BM_UploadBlocks(benchmark::State& state)
{
    host::gpu::Device* device = host::gpu::Device::Create();
    host::gpu::Allocator* allocator = nullptr;
    host::gpu::Allocator::Create(device, 0, &allocator);
    host::gpu::CommandQueueDesc desc;
    host::gpu::CommandQueue* direct = nullptr;
    host::gpu::CommandQueue* copy = nullptr;
    device->CreateCommandQueue(desc, &direct);
    desc.type = host::gpu::CommandListType::kCopy;
    device->CreateCommandQueue(desc, &copy);
    UploadManagerContext context;
    context.device = device;
    context.allocator = allocator;
    context.directQueue = direct;
    context.copyQueue = copy;
    UploadBufferManager manager;
    manager.Initialize(context);
    host::gpu::ResourceDesc bufferDesc;
    bufferDesc.dimension = host::gpu::ResourceDimension::kBuffer;
    bufferDesc.width = kBlock;
    bufferDesc.layout = host::gpu::TextureLayout::kRowMajor;
    host::gpu::Resource* target = nullptr;
    device->CreateCommittedResource(host::gpu::HeapType::kDefault, bufferDesc, host::gpu::kStateCommon, nullptr, &target);
    std::vector<uint8_t> source(kBlock, 7);
    int blocks = 0;
    for (auto _ : state) {
        const uint64_t handle = manager.Allocate(kBlock, 256);
        std::memcpy(manager.GetCpuAddress(handle), source.data(), kBlock);
        manager.CopyToBuffer(handle, target, kBlock, host::gpu::kStateCopyDest);
        if (++blocks == kBlocksPerFrame) {
            blocks = 0;
            manager.SubmitBeginFrame();
            manager.SubmitEndFrame();
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBlock});
    manager.Shutdown();
    target->Release();
    copy->Release();
    direct->Release();
    allocator->Release();
    device->Release();
}
BENCHMARK(BM_UploadBlocks);

void BM_MemcpyBlocks(benchmark::State& state)
{
    // As many distinct destinations as the upload path writes between two submissions.
    std::vector<uint8_t> source(kBlock, 7);
    std::vector<uint8_t> destination(size_t{kBlock} * kBlocksPerFrame);
    int block = 0;
    for (auto _ : state) {
        std::memcpy(destination.data() + size_t{kBlock} * block, source.data(), kBlock);
        benchmark::ClobberMemory();
        block = (block + 1) % kBlocksPerFrame;
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBlock});
}
BENCHMARK(BM_MemcpyBlocks);

// The flush's in-place re-spacing of a texture subresource written in packed rows: 128 rows of
// 100 RGBA8 texels (400 bytes) moved to the 512-byte upload pitch, in 64 KiB upload blocks that
// cycle like the upload path's; against a memcpy of the same 51200 packed bytes.
constexpr uint32_t kPackedPitch = 400;
constexpr uint32_t kUploadPitch = 512;
constexpr uint32_t kRows = kBlock / kUploadPitch;

void BM_RespaceRowsInPlace(benchmark::State& state)
{
    std::vector<uint8_t> blocks(size_t{kBlock} * kBlocksPerFrame, 7);
    int block = 0;
    for (auto _ : state) {
        RespaceRowsInPlace(blocks.data() + size_t{kBlock} * block, kPackedPitch, kUploadPitch, kRows, TexelWidening());
        benchmark::ClobberMemory();
        block = (block + 1) % kBlocksPerFrame;
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kPackedPitch} * kRows);
}
BENCHMARK(BM_RespaceRowsInPlace);

// The peer reads its rows from blocks that cycle the same way (the flush finds the rows where
// the writer left them, not in a cache-hot buffer).
void BM_MemcpyPackedRows(benchmark::State& state)
{
    std::vector<uint8_t> source(size_t{kBlock} * kBlocksPerFrame, 7);
    std::vector<uint8_t> destination(size_t{kBlock} * kBlocksPerFrame);
    int block = 0;
    for (auto _ : state) {
        std::memcpy(destination.data() + size_t{kBlock} * block, source.data() + size_t{kBlock} * block,
                    size_t{kPackedPitch} * kRows);
        benchmark::ClobberMemory();
        block = (block + 1) % kBlocksPerFrame;
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kPackedPitch} * kRows);
}
BENCHMARK(BM_MemcpyPackedRows);

}  // namespace
