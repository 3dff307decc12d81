#include "gpu/pipeline/PipelineCache.h"

#include "gpu/format/GpuFormat.h"
#include "gpu/input/InputLayout.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/PackedStateWords.h"
#include "gpu/pipeline/PipelineStateBlock.h"
#include "gpu/pipeline/PrecompileSetHolder.h"
#include "gpu/pipeline/ShaderPipelineMap.h"
#include "host/gpu/Device.h"
#include "host/gpu/PipelineLibrary.h"
#include "host/gpu/PipelineState.h"

#include <thread>

namespace {

host::gpu::ShaderBytecode BytecodeOf(const GpuShader* shader)
{
    if (shader == nullptr)
        return {};
    return {shader->Bytecode(), shader->BytecodeSize()};
}

// The library's pipeline of that name; else a compile, stored in the library. An out-of-memory
// load gives none without a compile; any other failure is reported.
template <class Desc>
host::gpu::PipelineState* LoadOrCompilePipeline(
    host::gpu::PipelineLibrary& library, host::gpu::Device& device, const DeviceErrorReport& report, uint64_t key,
    const Desc& desc, host::gpu::HResult (host::gpu::PipelineLibrary::*load)(const wchar_t*, const Desc&, host::gpu::PipelineState**),
    host::gpu::HResult (host::gpu::Device::*compile)(const Desc&, host::gpu::PipelineState**))
{
    wchar_t name[17];
    FormatPipelineName(key, name);
    host::gpu::PipelineState* pipeline = nullptr;
    host::gpu::HResult result = (library.*load)(name, desc, &pipeline);
    if (result == host::gpu::kOutOfMemory)
        return nullptr;
    if (result == host::gpu::kInvalidArg) {
        // Not in the library, or stored there with another description.
        result = (device.*compile)(desc, &pipeline);
        if (!host::gpu::Failed(result))
            library.StorePipeline(name, pipeline);
    }
    if (host::gpu::Failed(result)) {
        report(result);
        return nullptr;
    }
    return pipeline;
}

}  // namespace

void FormatPipelineName(uint64_t key, wchar_t (&name)[17])
{
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    for (int i = 0; i < 16; ++i)
        name[i] = kDigits[(key >> (60 - 4 * i)) & 0xF];
    name[16] = L'\0';
}

PipelineCache& PipelineCache::Instance()
{
    static PipelineCache cache;
    return cache;
}

bool PipelineCache::Initialize(uint8_t flag, host::gpu::Device* device, DeviceErrorReport report,
                               const PipelineLibraryLocation* location)
{
    m_flag = flag;
    m_device = device;
    m_report = report;
    if (device != nullptr && location != nullptr && !location->folder.empty()) {
        if (flag != 0 && !location->executableFolder.empty())
            m_precompile = PrecompileSetHolder::Initialize(
                this, device, PrecompileSetHolder::PathOf(location->executableFolder, location->executableName),
                std::thread::hardware_concurrency());
        bool stored = false;
        if (!OpenLibrary(*location, &stored)) {
            m_precompile.reset();
            return false;
        }
        LoadPrecompileSet(stored);
    } else if (device != nullptr) {
        // The library starts empty; its file (and the precompiled pipelines) come with their loader.
        const host::gpu::HResult result = device->CreatePipelineLibrary(nullptr, 0, &m_library);
        if (host::gpu::Failed(result)) {
            m_report(result);
            m_library = nullptr;
            return false;
        }
    }
    m_initialized = true;
    return true;
}

void PipelineCache::Shutdown()
{
    if (PipelinePrecompileSet* set = PrecompileSet())
        set->StopPreloadWorkers();
    ClearBuckets();
    WriteLibraryAtShutdown();
    if (m_library != nullptr)
        m_library->Release();
    m_library = nullptr;
    m_file.Unmap(false);
    m_precompile.reset();
    m_device = nullptr;
    m_report = {};
    m_initialized = false;
    m_flag = 0;
}

void PipelineCache::ClearBuckets()
{
    for (uint32_t b = 0; b < kGraphicsBuckets + kComputeBuckets; ++b) {
        std::lock_guard lock(m_bucketLocks[b]);
        for (auto& [key, entry] : m_buckets[b])
            if (entry.pipeline != nullptr)
                entry.pipeline->Release();
        m_buckets[b].clear();
    }
}

std::mutex& PipelineCache::ProgramLock(const ShaderPipelineMap& map)
{
    return m_programLocks[(reinterpret_cast<uintptr_t>(&map) >> 10) & (kProgramLocks - 1)];
}

host::gpu::PipelineState* PipelineCache::CreateGraphics(uint64_t key, const RootSignatureRecord& rootSignature,
                                                         const PipelineStateBlock& block)
{
    if (m_device == nullptr || m_library == nullptr)
        return nullptr;
    host::gpu::GraphicsPipelineDesc desc;
    desc.rootSignature = rootSignature.rootSignature;
    host::gpu::ShaderBytecode* stages[5] = {&desc.vs, &desc.ps, &desc.gs, &desc.hs, &desc.ds};
    for (uint32_t s = 0; s < 5; ++s)
        if ((block.stageMask >> s) & 1)
            *stages[s] = BytecodeOf(block.shaders[s]);
    desc.blend = UnpackBlendDesc(block.blendWords, block.blendWordCount, block.independentBlend != 0);
    desc.rasterizer = UnpackRasterizerDesc(block.rasterizerWord);
    desc.depthStencil = UnpackDepthStencilDesc(block.depthStencilWord);
    desc.sampleMask = 0xFFFFFFFFu;
    if (block.inputLayout != nullptr) {
        desc.inputElements = block.inputLayout->elements.data();
        desc.inputElementCount = block.inputLayout->Count();
    }
    desc.topologyType = desc.hs.data != nullptr ? host::gpu::PrimitiveTopologyType::kPatch
                                                : TopologyTypeOfKind(block.topology);
    desc.renderTargetCount = block.renderTargetCount;
    for (uint32_t i = 0; i < block.renderTargetCount && i < 8; ++i)
        desc.renderTargetFormats[i] = GpuFormatToDxgi(block.renderTargetFormats[i]);
    desc.depthStencilFormat = block.depthFormat != 0 ? GpuFormatToDxgi(block.depthFormat) : 0;

    std::shared_lock library(m_libraryLock);
    return LoadOrCompilePipeline(*m_library, *m_device, m_report, key, desc,
                                 &host::gpu::PipelineLibrary::LoadGraphicsPipeline,
                                 &host::gpu::Device::CreateGraphicsPipelineState);
}

host::gpu::PipelineState* PipelineCache::CreateCompute(uint64_t key, const RootSignatureRecord& rootSignature,
                                                        const GpuShader& shader)
{
    if (m_device == nullptr || m_library == nullptr)
        return nullptr;
    host::gpu::ComputePipelineDesc desc;
    desc.rootSignature = rootSignature.rootSignature;
    desc.cs = BytecodeOf(&shader);
    std::shared_lock library(m_libraryLock);
    return LoadOrCompilePipeline(*m_library, *m_device, m_report, key, desc,
                                 &host::gpu::PipelineLibrary::LoadComputePipeline,
                                 &host::gpu::Device::CreateComputePipelineState);
}

host::gpu::PipelineState* PipelineCache::GetGraphicsPipeline(ShaderPipelineMap& vertexMap,
                                                             const RootSignatureRecord& rootSignature,
                                                             const PipelineStateBlock& block)
{
    const uint64_t key = ComputeGraphicsPipelineKey(rootSignature.hash, block);
    std::lock_guard program(ProgramLock(vertexMap));
    auto known = vertexMap.pipelines.find(key);
    if (known != vertexMap.pipelines.end() && known->second != nullptr)
        return known->second;

    host::gpu::PipelineState* pipeline = nullptr;
    {
        const uint32_t bucket = static_cast<uint32_t>(key & (kGraphicsBuckets - 1));
        std::lock_guard lock(m_bucketLocks[bucket]);
        auto found = m_buckets[bucket].find(key);
        if (found != m_buckets[bucket].end()) {
            ++found->second.references;
            pipeline = found->second.pipeline;
        } else {
            pipeline = CreateGraphics(key, rootSignature, block);
            if (pipeline != nullptr)
                m_buckets[bucket].emplace(key, Entry{1, pipeline});
        }
    }
    // A failed lookup is kept as null so that the next one retries; a later success replaces it.
    vertexMap.pipelines[key] = pipeline;
    return pipeline;
}

host::gpu::PipelineState* PipelineCache::GetComputePipeline(const RootSignatureRecord& rootSignature, uint64_t key,
                                                            const GpuShader& shader)
{
    const uint32_t bucket = kGraphicsBuckets + static_cast<uint32_t>(key & (kComputeBuckets - 1));
    std::lock_guard lock(m_bucketLocks[bucket]);
    auto found = m_buckets[bucket].find(key);
    if (found != m_buckets[bucket].end()) {
        ++found->second.references;
        return found->second.pipeline;
    }
    host::gpu::PipelineState* pipeline = CreateCompute(key, rootSignature, shader);
    if (pipeline != nullptr)
        m_buckets[bucket].emplace(key, Entry{1, pipeline});
    return pipeline;
}

host::gpu::PipelineState* PipelineCache::GetShaderComputePipeline(GpuShader& shader,
                                                                  const RootSignatureRecord& rootSignature)
{
    ShaderPipelineMap* map = shader.PipelineMap();
    if (map == nullptr)
        return nullptr;
    const uint64_t key = ComputeComputePipelineKey(rootSignature.hash, shader.ShaderId());
    std::lock_guard program(ProgramLock(*map));
    auto known = map->pipelines.find(key);
    if (known != map->pipelines.end() && known->second != nullptr)
        return known->second;
    host::gpu::PipelineState* pipeline = GetComputePipeline(rootSignature, key, shader);
    map->pipelines[key] = pipeline;
    return pipeline;
}

void PipelineCache::ReleasePipelines(ShaderPipelineMap& map)
{
    std::lock_guard program(ProgramLock(map));
    for (const auto& [key, pipeline] : map.pipelines) {
        if (pipeline == nullptr)
            continue;
        const uint32_t bucket = map.compute ? kGraphicsBuckets + static_cast<uint32_t>(key & (kComputeBuckets - 1))
                                            : static_cast<uint32_t>(key & (kGraphicsBuckets - 1));
        std::lock_guard lock(m_bucketLocks[bucket]);
        auto found = m_buckets[bucket].find(key);
        // An entry that holds another pipeline under this key is not this shader's to release.
        if (found == m_buckets[bucket].end() || found->second.pipeline != pipeline)
            continue;
        if (--found->second.references == 0) {
            found->second.pipeline->Release();
            m_buckets[bucket].erase(found);
        }
    }
    map.pipelines.clear();
}

void PipelineCache::StoreInLibrary(uint64_t key, host::gpu::PipelineState* pipeline)
{
    if (m_library == nullptr || pipeline == nullptr)
        return;
    wchar_t name[17];
    FormatPipelineName(key, name);
    std::shared_lock library(m_libraryLock);
    m_library->StorePipeline(name, pipeline);
}

uint64_t PipelineCache::References(uint64_t key, bool compute) const
{
    const uint32_t bucket = compute ? kGraphicsBuckets + static_cast<uint32_t>(key & (kComputeBuckets - 1))
                                    : static_cast<uint32_t>(key & (kGraphicsBuckets - 1));
    std::lock_guard lock(m_bucketLocks[bucket]);
    auto found = m_buckets[bucket].find(key);
    return found != m_buckets[bucket].end() ? found->second.references : 0;
}
