#include "gpu/pipeline/PipelinePrecompileSet.h"

#include "gpu/format/GpuFormat.h"
#include "gpu/input/VertexElement.h"
#include "gpu/names/Fnv1Hash.h"
#include "gpu/pipeline/PackedStateWords.h"
#include "gpu/pipeline/PipelineCache.h"
#include "host/file/File.h"
#include "host/gpu/Device.h"
#include "host/gpu/RootSignature.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

Result ReportPrecompile(const char* context, Result code)
{
    return ReportResult(context, nullptr, code, kLevelError);
}

// Reads `size` bytes from the start of the file; false when it is shorter or unreadable.
bool ReadPrecompileBytes(const std::string& path, uint64_t size, std::vector<uint8_t>* bytes, uint64_t* fileSize)
{
    host::FileHandle file = host::OpenFile(path.c_str(), host::kAccessRead, host::kShareRead, host::FileCreation::OpenExisting, 0);
    if (file == host::kInvalidFile)
        return false;
    uint64_t length = 0;
    bool read = host::GetFileSizeOf(file, &length);
    if (read) {
        if (size == 0)
            size = length;
        *fileSize = length;
        read = size <= length;
    }
    if (read) {
        bytes->assign(size, 0);
        size_t got = 0;
        read = size == 0 || (host::ReadFileAt(file, bytes->data(), size, 0, &got) && got == size);
    }
    host::CloseFile(file);
    return read;
}

} // namespace

void PipelinePrecompileSet::Open(PipelineCache* cache, host::gpu::Device* device, const std::string& path,
                                 uint32_t logicalProcessors)
{
    m_cache = cache;
    m_device = device;
    m_path = path;
    m_compileWorkerCount = logicalProcessors == 0 ? 1 : std::clamp(logicalProcessors, 1u, 64u);
    m_preloadWorkerCount = logicalProcessors == 0 ? 1 : std::clamp(logicalProcessors, 1u, 8u);
}

Result PipelinePrecompileSet::ReadHeader()
{
    std::vector<uint8_t> header;
    uint64_t fileSize = 0;
    if (!ReadPrecompileBytes(m_path, kPrecompileHeaderBytes, &header, &fileSize) ||
        Failed(ReadPrecompileHeader(header.data(), header.size(), &m_payloadSize, &m_checkValue)))
        return ReportPrecompile("PipelinePrecompileSet::ReadHeader", kResultPrecompileFileInvalid);
    return kResultOk;
}

Result PipelinePrecompileSet::Load(bool compileNeeded)
{
    Release();
    m_compileNeeded = compileNeeded;
    uint64_t fileSize = 0;
    // The whole file is read and every table checked against it before anything is used.
    if (!ReadPrecompileBytes(m_path, 0, &m_bytes, &fileSize) ||
        Failed(ParsePrecompileFile(m_bytes.data(), m_bytes.size(), &m_contents))) {
        Release();
        return ReportPrecompile("PipelinePrecompileSet::Load", kResultPrecompileFileInvalid);
    }
    m_checkValue = m_contents.checkValue;
    m_payloadSize = m_contents.payloadSize;

    for (const PrecompileRootSignature& entry : m_contents.rootSignatures) {
        host::gpu::RootSignature* rootSignature = nullptr;
        if (m_device == nullptr ||
            m_device->CreateRootSignature(0, entry.bytes.data, entry.bytes.size, &rootSignature) != host::gpu::kOk) {
            Release();
            return ReportPrecompile("PipelinePrecompileSet::Load", kResultPrecompileFileInvalid);
        }
        m_rootSignatures[entry.offset] = rootSignature;
    }

    // Input elements of every record, one native element per element word.
    std::vector<size_t> firstElement;
    for (const PrecompileGraphicsRecord& record : m_contents.graphics) {
        firstElement.push_back(m_inputElements.size());
        for (uint32_t i = 0; i < record.inputElementCount; ++i) {
            VertexElement element;
            std::memcpy(&element, record.inputElements + 4 * i, 4);
            const SemanticName semantic = GetSemanticName(element.semantic);
            host::gpu::InputElementDesc desc;
            desc.semanticName = semantic.name;
            desc.semanticIndex = semantic.index;
            desc.format = VertexFormatToDxgi(element.format);
            desc.inputSlot = element.inputSlot;
            desc.alignedByteOffset = element.byteOffset;
            m_inputElements.push_back(desc);
        }
    }

    for (size_t n = 0; n < m_contents.graphics.size(); ++n) {
        const PrecompileGraphicsRecord& record = m_contents.graphics[n];
        host::gpu::GraphicsPipelineDesc desc;
        desc.rootSignature = m_rootSignatures.at(record.rootSignatureOffset);
        desc.blend = UnpackBlendDesc(record.blendWords, record.blendWordCount, record.independentBlend != 0);
        desc.rasterizer = UnpackRasterizerDesc(record.rasterizerWord);
        desc.depthStencil = UnpackDepthStencilDesc(record.depthStencilWord);
        desc.sampleMask = 0xFFFFFFFFu;
        if (record.inputElements != nullptr) {
            desc.inputElements = m_inputElements.data() + firstElement[n];
            desc.inputElementCount = record.inputElementCount;
        }
        desc.topologyType = record.kind >= 3 ? host::gpu::PrimitiveTopologyType::kPatch : TopologyTypeOfKind(record.topologyKind);
        desc.renderTargetCount = record.renderTargetCount;
        for (uint32_t i = 0; i < record.renderTargetCount; ++i)
            desc.renderTargetFormats[i] = GpuFormatToDxgi(record.renderTargetFormats[i]);
        desc.depthStencilFormat = record.depthFormat != 0 ? GpuFormatToDxgi(record.depthFormat) : 0;
        host::gpu::ShaderBytecode* stages[5] = {&desc.vs, &desc.ps, &desc.gs, &desc.hs, &desc.ds};
        for (uint32_t stage = 0; stage < 5; ++stage)
            *stages[stage] = {record.shaders[stage].data, record.shaders[stage].size};
        m_graphics.push_back(desc);
        const PrecompileBytes& vertex = record.shaders[kPrecompileVertex];
        if (vertex.data != nullptr)
            m_graphicsByShader.emplace(Fnv1Hash32(vertex.data, vertex.size), static_cast<uint32_t>(n));
    }
    for (size_t n = 0; n < m_contents.compute.size(); ++n) {
        const PrecompileComputeRecord& record = m_contents.compute[n];
        host::gpu::ComputePipelineDesc desc;
        desc.rootSignature = m_rootSignatures.at(record.rootSignatureOffset);
        desc.cs = {record.shader.data, record.shader.size};
        m_compute.push_back(desc);
        if (record.shader.data != nullptr)
            m_computeByShader.emplace(Fnv1Hash32(record.shader.data, record.shader.size), static_cast<uint32_t>(n));
    }
    m_total = static_cast<uint32_t>(m_graphics.size() + m_compute.size());
    m_nextToCompile = 0;
    m_compiled = 0;
    return kResultOk;
}

void PipelinePrecompileSet::Release()
{
    for (auto& [offset, rootSignature] : m_rootSignatures)
        rootSignature->Release();
    m_rootSignatures.clear();
    m_graphics.clear();
    m_compute.clear();
    m_inputElements.clear();
    m_graphicsByShader.clear();
    m_computeByShader.clear();
    m_contents = PrecompileFileContents{};
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    m_total = 0;
}

void PipelinePrecompileSet::CompileWorker()
{
    const uint32_t graphicsTotal = static_cast<uint32_t>(m_graphics.size());
    for (;;) {
        const uint32_t n = m_nextToCompile.fetch_add(1);
        if (n >= m_total)
            return;
        host::gpu::PipelineState* pipeline = nullptr;
        const bool graphics = n < graphicsTotal;
        const host::gpu::HResult result = graphics
                                              ? m_device->CreateGraphicsPipelineState(m_graphics[n], &pipeline)
                                              : m_device->CreateComputePipelineState(m_compute[n - graphicsTotal], &pipeline);
        if (result == host::gpu::kOk && pipeline != nullptr) {
            m_cache->StoreInLibrary(graphics ? m_contents.graphics[n].key : m_contents.compute[n - graphicsTotal].key,
                                    pipeline);
            pipeline->Release();
        } else if (result != host::gpu::kInvalidArg) {
            ReportResult("PipelinePrecompileSet::CompileWorker", nullptr, static_cast<Result>(result), kLevelError);
        }
        m_compiled.fetch_add(1);
    }
}

void PipelinePrecompileSet::StartCompileWorkers()
{
    if (!m_compileWorkers.empty() || m_device == nullptr || m_cache == nullptr)
        return;
    for (uint32_t i = 0; i < m_compileWorkerCount; ++i)
        m_compileWorkers.emplace_back([this] { CompileWorker(); });
}

void PipelinePrecompileSet::StopCompileWorkers()
{
    for (std::thread& worker : m_compileWorkers)
        worker.join();
    m_compileWorkers.clear();
    m_compileNeeded = false;
}

bool PipelinePrecompileSet::GetProgress(uint32_t* done, uint32_t* total) const
{
    if (!m_compileNeeded || m_bytes.empty())
        return false;
    *done = std::min(m_compiled.load(), m_total);
    *total = m_total;
    return true;
}

void PipelinePrecompileSet::Queue(uint32_t shaderId, bool compute, uint32_t releaseBit)
{
    const auto& map = compute ? m_computeByShader : m_graphicsByShader;
    const auto [first, last] = map.equal_range(shaderId);
    if (first == last)
        return;
    RequestQueue& queue = m_queues[compute ? kGraphicsQueues + (shaderId & 7) : (shaderId & 31)];
    {
        std::lock_guard lock(queue.lock);
        for (auto it = first; it != last; ++it)
            queue.requests.push_back(it->second | releaseBit);
    }
    if (m_idleMask.load() != 0)
        m_idleMask.store(0);
    {
        std::lock_guard lock(m_wakeLock);
        m_wakeSet = true;
    }
    m_wake.notify_all();
}

size_t PipelinePrecompileSet::QueueLength(uint32_t queue)
{
    std::lock_guard lock(m_queues[queue].lock);
    return m_queues[queue].requests.size();
}

void PipelinePrecompileSet::HandleRequest(uint32_t queue, uint32_t request)
{
    const bool compute = queue >= kGraphicsQueues;
    const uint32_t n = request & ~kReleaseBit;
    if (compute ? n >= m_compute.size() : n >= m_graphics.size())
        return;
    const uint64_t key = compute ? m_contents.compute[n].key : m_contents.graphics[n].key;
    if ((request & kReleaseBit) != 0)
        m_cache->ReleasePreloaded(key, compute);
    else if (compute)
        m_cache->PreloadCompute(key, m_compute[n]);
    else
        m_cache->PreloadGraphics(key, m_graphics[n]);
}

bool PipelinePrecompileSet::DrainQueue(uint32_t index, uint32_t limit)
{
    RequestQueue& queue = m_queues[index];
    std::lock_guard lock(queue.lock);
    if (queue.requests.empty())
        return true;
    // A queue that grew since its last pass is sorted (loads before releases) and gives one
    // pipeline this pass.
    if (queue.requests.size() > queue.lengthAfterLastPass) {
        std::sort(queue.requests.begin(), queue.requests.end());
        limit = 1;
    }
    uint32_t handled = 0;
    uint32_t previous = 0xFFFFFFFFu;
    while (!queue.requests.empty()) {
        const uint32_t request = queue.requests.front();
        const bool samePipeline = previous != 0xFFFFFFFFu && (request & ~kReleaseBit) == (previous & ~kReleaseBit);
        if (!samePipeline && handled >= limit)
            break;
        queue.requests.pop_front();
        HandleRequest(index, request);
        if (!samePipeline)
            ++handled;
        previous = request;
    }
    queue.lengthAfterLastPass = queue.requests.size();
    return queue.requests.empty();
}

void PipelinePrecompileSet::RunPreloadPass(uint32_t worker, uint32_t limit)
{
    uint64_t emptyMask = 0;
    constexpr uint64_t kAllQueues = (uint64_t{1} << kQueueCount) - 1;
    while (emptyMask != kAllQueues) {
        const uint32_t queue = m_passCounter.fetch_add(1) % kQueueCount;
        if (DrainQueue(queue, limit)) {
            emptyMask |= uint64_t{1} << queue;
        } else {
            emptyMask &= ~(uint64_t{1} << queue);
            std::this_thread::yield();
        }
    }
    if (worker >= 32)
        return;
    m_idleMask.fetch_or(1u << worker);
    std::unique_lock lock(m_wakeLock);
    m_wakeSet = false;
    m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_wakeSet || m_stopPreload.load(); });
}

void PipelinePrecompileSet::PreloadWorker(uint32_t index)
{
    while (!m_stopPreload.load())
        RunPreloadPass(index, 32);
    RunPreloadPass(index, kNoLimit);
}

void PipelinePrecompileSet::StartPreloadWorkers()
{
    if (!m_preloadWorkers.empty() || m_cache == nullptr)
        return;
    m_stopPreload = false;
    for (uint32_t i = 0; i < m_preloadWorkerCount; ++i)
        m_preloadWorkers.emplace_back([this, i] { PreloadWorker(i); });
}

void PipelinePrecompileSet::StopPreloadWorkers()
{
    StopCompileWorkers();
    m_stopPreload = true;
    {
        std::lock_guard lock(m_wakeLock);
        m_wakeSet = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_preloadWorkers)
        worker.join();
    m_preloadWorkers.clear();
    if (m_cache != nullptr)
        RunPreloadPass(32, kNoLimit);
}
