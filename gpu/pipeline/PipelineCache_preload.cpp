// The pipeline cache's side of preloading from the precompile set: library loads without compiles.
#include "gpu/pipeline/PipelineCache.h"

#include "host/gpu/PipelineLibrary.h"
#include "host/gpu/PipelineState.h"

template <class Desc, class Load>
void PipelineCache::Preload(uint32_t bucket, uint64_t key, const Desc& desc, Load load)
{
    std::lock_guard lock(m_bucketLocks[bucket]);
    auto found = m_buckets[bucket].find(key);
    if (found != m_buckets[bucket].end()) {
        ++found->second.references;
        return;
    }
    std::shared_lock library(m_libraryLock);
    if (m_library == nullptr)
        return;
    wchar_t name[17];
    FormatPipelineName(key, name);
    host::gpu::PipelineState* pipeline = nullptr;
    if ((m_library->*load)(name, desc, &pipeline) == host::gpu::kOk && pipeline != nullptr)
        m_buckets[bucket].emplace(key, Entry{1, pipeline});
}

void PipelineCache::PreloadGraphics(uint64_t key, const host::gpu::GraphicsPipelineDesc& desc)
{
    Preload(static_cast<uint32_t>(key & (kGraphicsBuckets - 1)), key, desc, &host::gpu::PipelineLibrary::LoadGraphicsPipeline);
}

void PipelineCache::PreloadCompute(uint64_t key, const host::gpu::ComputePipelineDesc& desc)
{
    Preload(kGraphicsBuckets + static_cast<uint32_t>(key & (kComputeBuckets - 1)), key, desc,
            &host::gpu::PipelineLibrary::LoadComputePipeline);
}

void PipelineCache::ReleasePreloaded(uint64_t key, bool compute)
{
    const uint32_t bucket = compute ? kGraphicsBuckets + static_cast<uint32_t>(key & (kComputeBuckets - 1))
                                    : static_cast<uint32_t>(key & (kGraphicsBuckets - 1));
    std::lock_guard lock(m_bucketLocks[bucket]);
    auto found = m_buckets[bucket].find(key);
    if (found == m_buckets[bucket].end())
        return;
    if (--found->second.references == 0) {
        found->second.pipeline->Release();
        m_buckets[bucket].erase(found);
    }
}
