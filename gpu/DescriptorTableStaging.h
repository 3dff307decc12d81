#pragma once
// DescriptorTableStaging: one render worker's side of the shader-visible descriptors: its copy of
// the frame's sampler words (a prefix of the allocator's, searched without a lock), the cached
// table index per shader stage and per small sampler count, and the root tables staged for the
// next draw. Used only by its worker.
#include <cstdint>
#include <vector>

#include "host/gpu/GpuTypes.h"

class GpuView;
class ShaderVisibleDescriptorAllocator;

class DescriptorTableStaging {
public:
    static constexpr uint32_t kStages = 5;
    static constexpr uint32_t kMaxStagedTables = 16;

    DescriptorTableStaging(ShaderVisibleDescriptorAllocator* allocator, uint32_t resourceIncrement,
                           uint32_t samplerIncrement);

    // The worker's frame start: its copy of the sampler words is emptied.
    void BeginFrame();
    // Stages the sampler table of `stage` (root parameter `rootParameter`) holding `count`
    // samplers `words`; answers the table's index in the frame's sampler table.
    uint32_t AddSamplerTable(uint32_t stage, uint8_t rootParameter, const uint32_t* words, uint32_t count);
    // The chunk of the shader-visible resource heap the worker copies view descriptors into
    // (from the allocator's AcquireChunk) and the descriptors of it used so far.
    void SetChunk(host::gpu::CpuDescriptorHandle cpu, host::gpu::GpuDescriptorHandle gpu, uint32_t used = 0);
    // The current stage's table starts at descriptor `first` of the chunk; its views start
    // `viewOffset` descriptors into the table.
    void SetStageTable(uint32_t first, int8_t viewOffset);
    // Copies `view`'s descriptor of frame parity `parity` into slot `slot` of the current
    // stage's table. Nothing for a null view, a view without a descriptor or without a chunk.
    void CopyViewDescriptor(uint32_t slot, const GpuView* view, uint32_t parity);
    host::gpu::CpuDescriptorHandle ChunkCpu() const { return m_chunkCpu; }
    host::gpu::GpuDescriptorHandle ChunkGpu() const { return m_chunkGpu; }
    uint32_t ChunkUsed() const { return m_chunkUsed; }
    // Stages a resource table at root parameter `rootParameter` for the next draw.
    void StageTable(uint8_t rootParameter, host::gpu::GpuDescriptorHandle table);
    // Forgets the staged root tables (after the draw took them).
    void ClearStagedTables() { m_stagedCount = 0; }

    uint32_t StagedCount() const { return m_stagedCount; }
    uint8_t StagedParameter(uint32_t i) const { return m_stagedParameters[i]; }
    host::gpu::GpuDescriptorHandle StagedHandle(uint32_t i) const { return m_stagedHandles[i]; }
    std::vector<uint32_t>& SamplerWordCopy() { return m_samplerWords; }
    uint32_t ResourceIncrement() const { return m_resourceIncrement; }
    uint32_t SamplerIncrement() const { return m_samplerIncrement; }

private:
    bool HoldsRunAt(uint32_t index, const uint32_t* words, uint32_t count) const;

    ShaderVisibleDescriptorAllocator* m_allocator;
    uint32_t m_resourceIncrement;
    uint32_t m_samplerIncrement;
    host::gpu::CpuDescriptorHandle m_chunkCpu;
    host::gpu::GpuDescriptorHandle m_chunkGpu;
    uint32_t m_chunkUsed = 0;
    uint32_t m_stageTableStart = 0;
    int8_t m_stageViewOffset = 0;
    uint32_t m_stagedCount = 0;
    uint8_t m_stagedParameters[kMaxStagedTables] = {};
    host::gpu::GpuDescriptorHandle m_stagedHandles[kMaxStagedTables] = {};
    std::vector<uint32_t> m_samplerWords;
    uint32_t m_stageIndex[kStages] = {};
    uint32_t m_countIndex[8] = {};
};
