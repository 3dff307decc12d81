// The native command context's per-draw binding: the stages' root parameters, constant-buffer
// addresses, view descriptors copied into this worker's part of the shader-visible ring, sampler
// tables, and the root arguments sent before each draw or dispatch.
#include "gpu/NativeCommandContext.h"

#include "gpu/DescriptorTableStaging.h"
#include "gpu/GpuBufferPair.h"
#include "gpu/GpuView.h"
#include "gpu/NativeGpuDevice.h"
#include "gpu/OverflowUploadBlocks.h"
#include "gpu/RenderTargetSet.h"
#include "gpu/ShaderVisibleDescriptorAllocator.h"
#include "gpu/commands/DrawStateBlock.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/GpuShader.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"
#include "platform/core/Result.h"

#include <cstring>

namespace {

constexpr uint32_t kResourceEntryBytes = 24;

// The view of a shader-resource entry of a stage block (its implementation pointer).
const GpuView* EntryView(const uint8_t* entry)
{
    const void* view = nullptr;
    std::memcpy(&view, entry + 16, sizeof(view));
    return static_cast<const GpuView*>(view);
}

}  // namespace

void NativeCommandContext::SetDescriptorAllocator(ShaderVisibleDescriptorAllocator* allocator)
{
    m_descriptors = allocator;
    m_tables = allocator != nullptr && m_workerIndex < allocator->WorkerCount() ? allocator->Staging(m_workerIndex)
                                                                               : nullptr;
    m_ringHeap = nullptr;
    if (m_tables != nullptr)
        m_tables->SetChunk({}, {}, 0);
}

void NativeCommandContext::ReportMissingDescriptors()
{
    ++m_skippedForBindings;
    if (m_missingDescriptorsReported)
        return;
    m_missingDescriptorsReported = true;
    ReportResult("NativeCommandContext::BindStage", nullptr, kResultDeviceObjectNotCreated, kLevelError);
}

bool NativeCommandContext::EnsureRing(uint32_t count)
{
    if (m_tables == nullptr || count > kChunkDescriptors)
        return false;
    if (m_tables->ChunkCpu().ptr == 0 || m_tables->ChunkUsed() + count > kChunkDescriptors) {
        host::gpu::CpuDescriptorHandle cpu;
        host::gpu::GpuDescriptorHandle gpu;
        m_ringHeap = m_descriptors->AcquireChunk(&cpu, &gpu);
        m_tables->SetChunk(cpu, gpu, 0);
        if (m_ringHeap == nullptr)
            return false;
    }
    host::gpu::DescriptorHeap* samplers = m_descriptors->Samplers().Current();
    if (m_list != nullptr && (m_ringHeap != m_heapsSent[0] || samplers != m_heapsSent[1])) {
        // Tables point into the heaps set here: a new heap needs the root signatures set again.
        host::gpu::DescriptorHeap* heaps[2] = {m_ringHeap, samplers};
        m_list->SetDescriptorHeaps(samplers != nullptr ? 2 : 1, heaps);
        m_heapsSent[0] = m_ringHeap;
        m_heapsSent[1] = samplers;
        m_graphicsRoot = nullptr;
        m_computeRoot = nullptr;
        m_fullRebind = true;
    }
    return true;
}

bool NativeCommandContext::ReserveDescriptors(uint32_t count, host::gpu::CpuDescriptorHandle* cpu,
                                              host::gpu::GpuDescriptorHandle* gpu)
{
    if (!EnsureRing(count))
        return false;
    const uint32_t first = m_tables->ChunkUsed();
    cpu->ptr = m_tables->ChunkCpu().ptr + uintptr_t{first} * m_tables->ResourceIncrement();
    gpu->ptr = m_tables->ChunkGpu().ptr + uint64_t{first} * m_tables->ResourceIncrement();
    m_tables->SetChunk(m_tables->ChunkCpu(), m_tables->ChunkGpu(), first + count);
    return true;
}

bool NativeCommandContext::UploadDescriptors(host::gpu::GpuDescriptorHandle* out,
                                             const host::gpu::CpuDescriptorHandle* sources, uint32_t count)
{
    host::gpu::CpuDescriptorHandle cpu;
    if (!ReserveDescriptors(count, &cpu, out)) {
        ReportMissingDescriptors();
        return false;
    }
    const uint32_t increment = m_tables->ResourceIncrement();
    for (uint32_t i = 0; i < count; ++i)
        if (sources[i].ptr != 0)
            m_device->CopyDescriptorsSimple(1, {cpu.ptr + uintptr_t{i} * increment}, sources[i],
                                            host::gpu::DescriptorHeapType::kCbvSrvUav);
    return true;
}

void NativeCommandContext::BeginStageBinding()
{
    m_builder.Begin();
    m_bindingFailed = false;
    if (m_tables == nullptr)
        return;
    m_tables->ClearStagedTables();
    if (m_tables->ChunkCpu().ptr != 0 && m_tables->ChunkUsed() + kChunkReserve > kChunkDescriptors)
        m_tables->SetChunk({}, {}, 0);  // the next reservation takes a new chunk
}

bool NativeCommandContext::UploadAddressLookup(const void* address, UploadLocation* location) const
{
    const auto* at = static_cast<const uint8_t*>(address);
    if (at == nullptr)
        return false;
    if (m_uploadMemory != nullptr && at >= m_uploadMemory && at < m_uploadMemory + m_uploadSize) {
        if (m_ringBuffers == nullptr || !m_ringBuffers->Exists())
            return false;
        *location = {m_ringBuffers->DefaultBuffer(), &m_ringBuffers->Tracker(),
                     static_cast<uint64_t>(at - m_uploadMemory)};
        return true;
    }
    for (uint32_t i = 0; i < m_overflowBlockCount; ++i) {
        const uint8_t* block = m_overflowBlocks[i];
        if (block == nullptr || at < block || at >= block + OverflowUploadBlocks::kBlockSize)
            continue;
        if (m_overflowBuffers == nullptr || !m_overflowBuffers->Exists())
            return false;
        *location = {m_overflowBuffers->DefaultBuffer(), &m_overflowBuffers->Tracker(),
                     uint64_t{i} * OverflowUploadBlocks::kBlockSize + static_cast<uint64_t>(at - block)};
        return true;
    }
    return false;
}

void NativeCommandContext::BindStage(uint32_t stage, const uint8_t* stageBlock)
{
    if (stageBlock == nullptr)
        return;
    StageBlockHeader header;
    std::memcpy(&header, stageBlock, sizeof(header));
    const auto* shader = static_cast<const GpuShader*>(header.shader);
    if (shader == nullptr)
        return;
    const ShaderTableBytes tables = m_builder.AddStageParameters(stage, *shader);
    if (m_builder.Overflowed())
        return;  // the root signature cache refuses the layout

    // Constant buffers: a GPU address as it stands, or upload memory found on the GPU.
    const uint32_t firstCbv = m_builder.StageFirstRootCbv();
    for (uint32_t i = 0; i < shader->RootCbvCount(); ++i) {
        ConstantBufferDescriptor bound;
        std::memcpy(&bound, stageBlock + sizeof(StageBlockHeader) + 16 * i, sizeof(bound));
        uint64_t address = bound.address;
        if (bound.kind != ConstantBufferDescriptor::kKindGpuAddress) {
            UploadLocation location;
            address = UploadAddressLookup(reinterpret_cast<const void*>(static_cast<uintptr_t>(bound.address)), &location)
                          ? location.buffer->GetGPUVirtualAddress() + location.offset
                          : 0;
        }
        m_builder.SetRootCbvAddress(firstCbv + i, address);
    }

    const BindingLayout* layout = shader->Layout();
    const BindingCounts counts = layout != nullptr ? layout->Counts() : BindingCounts{};
    const uint32_t* words = layout != nullptr ? layout->SlotWords() : nullptr;
    if (static_cast<int8_t>(tables.resourceTable) >= 0) {
        host::gpu::CpuDescriptorHandle cpu;
        host::gpu::GpuDescriptorHandle gpu;
        if (!ReserveDescriptors(tables.descriptorCount, &cpu, &gpu)) {
            m_bindingFailed = true;
            return;
        }
        const uint32_t first = m_tables->ChunkUsed() - tables.descriptorCount;
        // A read leaving COMMON is promoted to exactly the reading stage's state, which the
        // tracker must then hold too.
        const uint32_t readState =
            stage == kShaderStagePixel ? host::gpu::kStatePixelShaderResource : host::gpu::kStateNonPixelShaderResource;
        // Views land at their registers: an SRV at (register - first SRV register), a UAV after
        // the SRVs at (SRV count + register - first UAV register).
        auto place = [&](int32_t slot, const GpuView* view) {
            if (slot < 0 || slot >= tables.descriptorCount || view == nullptr)
                return;
            m_tables->CopyViewDescriptor(static_cast<uint32_t>(slot), view, m_parity);
            RequestViewState(view, readState);
        };
        m_tables->SetStageTable(first, 0);
        const uint8_t* entries = stageBlock + header.resourceOffset;
        for (uint32_t i = 0; i < counts.textures && words != nullptr; ++i) {
            const int32_t reg = static_cast<int32_t>(words[counts.constantBuffers + i] & 0xFF);
            place(reg + static_cast<int8_t>(tables.srvBias), EntryView(entries + kResourceEntryBytes * i));
        }
        const auto* set = static_cast<const TargetLayout*>(m_boundSet);
        if ((stage == kShaderStagePixel || stage == kShaderStageCompute) && set != nullptr &&
            set->firstUav != TargetLayout::kAbsent) {
            const uint32_t base = set->kind == 2 ? set->uavStartSlot : 0;
            for (uint32_t u = 0; u < set->uavCount; ++u) {
                const GpuObject* object = set->Object(set->firstUav + u);
                if (IsKindOf(&GpuView::s_runtimeType, object))
                    place(static_cast<int32_t>(base + u) + static_cast<int8_t>(tables.uavBias),
                          static_cast<const GpuView*>(object));
            }
        }
        m_tables->StageTable(tables.resourceTable, gpu);
    }
    if (static_cast<int8_t>(tables.samplerTable) >= 0 && counts.samplers != 0) {
        const auto* samplers = reinterpret_cast<const uint32_t*>(stageBlock + header.samplerOffset);
        m_tables->AddSamplerTable(stage, tables.samplerTable, samplers, counts.samplers);
    }
}

void NativeCommandContext::SendRootArguments(bool compute)
{
    const uint32_t cbvs = m_builder.RootCbvCount();
    const uint32_t dirty = m_fullRebind ? (cbvs >= 32 ? ~0u : (1u << cbvs) - 1) : m_builder.DirtyMask();
    for (uint32_t i = 0; i < cbvs; ++i) {
        if (((dirty >> i) & 1) == 0)
            continue;
        if (compute)
            m_list->SetComputeRootConstantBufferView(m_builder.RootCbvParameter(i), m_builder.RootCbvAddress(i));
        else
            m_list->SetGraphicsRootConstantBufferView(m_builder.RootCbvParameter(i), m_builder.RootCbvAddress(i));
    }
    m_builder.ClearDirty();
    m_fullRebind = false;
    if (m_tables == nullptr)
        return;
    for (uint32_t i = 0; i < m_tables->StagedCount(); ++i) {
        if (compute)
            m_list->SetComputeRootDescriptorTable(m_tables->StagedParameter(i), m_tables->StagedHandle(i));
        else
            m_list->SetGraphicsRootDescriptorTable(m_tables->StagedParameter(i), m_tables->StagedHandle(i));
    }
}
