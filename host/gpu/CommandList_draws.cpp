// Clears, bound state, draws and dispatches of a command list.
#include "host/gpu/CommandList.h"

#include "host/gpu/CommandSignature.h"
#include "host/gpu/Device.h"
#include "host/gpu/RootSignature.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace host::gpu {

namespace {

const DescriptorRecord* RecordOf(CpuDescriptorHandle handle)
{
    return reinterpret_cast<const DescriptorRecord*>(handle.ptr);
}

const DescriptorRecord* RecordOf(GpuDescriptorHandle handle)
{
    return reinterpret_cast<const DescriptorRecord*>(static_cast<uintptr_t>(handle.ptr));
}

}  // namespace

uint32_t CommandList::CurrentState()
{
    if (m_stateChanged || m_batch.states.empty()) {
        m_batch.states.push_back(m_state);
        m_stateChanged = false;
    }
    return static_cast<uint32_t>(m_batch.states.size() - 1);
}

void CommandList::AppendDraw(const DrawRecord& draw)
{
    RecordedCommand& command = Append(CommandKind::kDraw);
    command.first = static_cast<uint32_t>(m_batch.draws.size());
    m_batch.draws.push_back(draw);
    m_batch.draws.back().state = CurrentState();
}

void CommandList::AppendClear(ClearRecord clear)
{
    RecordedCommand& command = Append(CommandKind::kClear);
    command.first = static_cast<uint32_t>(m_batch.clears.size());
    Uses(clear.resource != nullptr ? clear.resource : clear.view.resource);
    m_batch.clears.push_back(std::move(clear));
}

void CommandList::RecordHostWork(std::function<void()> work, std::initializer_list<Resource*> resources)
{
    if (RefuseWhenClosed("RecordHostWork"))
        return;
    RecordedCommand& command = Append(CommandKind::kHostWork);
    command.first = static_cast<uint32_t>(m_batch.hostWork.size());
    for (Resource* resource : resources)
        Uses(resource);
    m_batch.hostWork.push_back(std::move(work));
}

namespace {

// A clear of the view `record` names (none: an empty view), limited to the rectangles.
ClearRecord MakeClear(ClearKind kind, const DescriptorRecord* record, uint32_t rectCount, const Rect* rects)
{
    ClearRecord clear;
    clear.kind = kind;
    if (record != nullptr)
        clear.view = *record;
    if (rects != nullptr)
        clear.rects.assign(rects, rects + rectCount);
    return clear;
}

// The shader-visible descriptor is what the GPU reads; its CPU twin must describe the same view.
const DescriptorRecord* UavClearView(GpuDescriptorHandle view, CpuDescriptorHandle cpuView)
{
    return view.ptr != 0 ? RecordOf(view) : (cpuView.ptr != 0 ? RecordOf(cpuView) : nullptr);
}

}  // namespace

void CommandList::ClearRenderTargetView(CpuDescriptorHandle view, const float color[4], uint32_t rectCount,
                                        const Rect* rects)
{
    if (RefuseWhenClosed("ClearRenderTargetView"))
        return;
    ClearRecord clear = MakeClear(ClearKind::kRenderTarget, view.ptr != 0 ? RecordOf(view) : nullptr, rectCount, rects);
    std::memcpy(clear.color, color, sizeof(clear.color));
    AppendClear(std::move(clear));
}

void CommandList::ClearDepthStencilView(CpuDescriptorHandle view, uint32_t flags, float depth, uint8_t stencil,
                                        uint32_t rectCount, const Rect* rects)
{
    if (RefuseWhenClosed("ClearDepthStencilView"))
        return;
    ClearRecord clear = MakeClear(ClearKind::kDepthStencil, view.ptr != 0 ? RecordOf(view) : nullptr, rectCount, rects);
    clear.flags = flags;
    clear.depth = depth;
    clear.stencil = stencil;
    AppendClear(std::move(clear));
}

void CommandList::ClearUnorderedAccessViewFloat(GpuDescriptorHandle view, CpuDescriptorHandle cpuView,
                                                Resource* resource, const float values[4], uint32_t rectCount,
                                                const Rect* rects)
{
    if (RefuseWhenClosed("ClearUnorderedAccessViewFloat"))
        return;
    ClearRecord clear = MakeClear(ClearKind::kUnorderedAccessFloat, UavClearView(view, cpuView), rectCount, rects);
    clear.resource = resource;
    std::memcpy(clear.color, values, sizeof(clear.color));
    AppendClear(std::move(clear));
}

void CommandList::ClearUnorderedAccessViewUint(GpuDescriptorHandle view, CpuDescriptorHandle cpuView,
                                               Resource* resource, const uint32_t values[4], uint32_t rectCount,
                                               const Rect* rects)
{
    if (RefuseWhenClosed("ClearUnorderedAccessViewUint"))
        return;
    ClearRecord clear = MakeClear(ClearKind::kUnorderedAccessUint, UavClearView(view, cpuView), rectCount, rects);
    clear.resource = resource;
    std::memcpy(clear.values, values, sizeof(clear.values));
    AppendClear(std::move(clear));
}

void CommandList::SetDescriptorHeaps(uint32_t count, DescriptorHeap* const* heaps)
{
    // Descriptor handles are the records' addresses here; the heaps are kept so that the draws'
    // tables can be checked against them.
    if (RefuseWhenClosed("SetDescriptorHeaps"))
        return;
    m_state.heapCount = 0;
    for (uint32_t i = 0; heaps != nullptr && i < count && m_state.heapCount < 2; ++i)
        if (heaps[i] != nullptr)
            m_state.heaps[m_state.heapCount++] = heaps[i];
    m_stateChanged = true;
}

void CommandList::SetGraphicsRootSignature(RootSignature* rootSignature)
{
    if (RefuseWhenClosed("SetGraphicsRootSignature"))
        return;
    // A new root signature forgets the arguments set under the old one.
    m_state.graphicsRoot = rootSignature;
    m_state.graphicsArguments.assign(rootSignature != nullptr ? rootSignature->Parameters().size() : 0, RootArgument());
    m_stateChanged = true;
}

void CommandList::SetComputeRootSignature(RootSignature* rootSignature)
{
    if (RefuseWhenClosed("SetComputeRootSignature"))
        return;
    m_state.computeRoot = rootSignature;
    m_state.computeArguments.assign(rootSignature != nullptr ? rootSignature->Parameters().size() : 0, RootArgument());
    m_stateChanged = true;
}

void CommandList::SetPipelineState(PipelineState* pipeline)
{
    if (RefuseWhenClosed("SetPipelineState"))
        return;
    if (pipeline == nullptr)
        GetDevice()->GetValidator().Report("SetPipelineState with no pipeline on '" + Name() + "'");
    m_state.pipeline = pipeline;
    m_stateChanged = true;
}

void CommandList::SetRootArgument(bool compute, uint32_t parameter, RootArgumentKind kind, uint64_t value)
{
    std::vector<RootArgument>& arguments = compute ? m_state.computeArguments : m_state.graphicsArguments;
    if (parameter >= arguments.size()) {
        GetDevice()->GetValidator().Report("root parameter " + std::to_string(parameter) +
                                           " set beyond the root signature on '" + Name() + "'");
        return;
    }
    arguments[parameter].kind = kind;
    arguments[parameter].value = value;
    m_stateChanged = true;
}

void CommandList::SetGraphicsRootDescriptorTable(uint32_t parameter, GpuDescriptorHandle table)
{
    if (!RefuseWhenClosed("SetGraphicsRootDescriptorTable"))
        SetRootArgument(false, parameter, RootArgumentKind::kTable, table.ptr);
}

void CommandList::SetComputeRootDescriptorTable(uint32_t parameter, GpuDescriptorHandle table)
{
    if (!RefuseWhenClosed("SetComputeRootDescriptorTable"))
        SetRootArgument(true, parameter, RootArgumentKind::kTable, table.ptr);
}

void CommandList::SetGraphicsRootConstantBufferView(uint32_t parameter, uint64_t address)
{
    if (!RefuseWhenClosed("SetGraphicsRootConstantBufferView"))
        SetRootArgument(false, parameter, RootArgumentKind::kConstantBufferView, address);
}

void CommandList::SetComputeRootConstantBufferView(uint32_t parameter, uint64_t address)
{
    if (!RefuseWhenClosed("SetComputeRootConstantBufferView"))
        SetRootArgument(true, parameter, RootArgumentKind::kConstantBufferView, address);
}

namespace {

// Writes `count` words at `offset` of a parameter's constants into a new range of the pool, so
// that the snapshots taken before keep their values.
void WriteConstants(std::vector<uint32_t>& pool, RootArgument& argument, uint32_t declared, uint32_t count,
                    const void* data, uint32_t offset)
{
    const uint32_t size = std::max({argument.constantCount, declared, offset + count});
    const auto first = static_cast<uint32_t>(pool.size());
    pool.resize(pool.size() + size, 0);
    if (argument.kind == RootArgumentKind::kConstants && argument.constantCount != 0)
        std::copy_n(pool.begin() + argument.constantsFirst, argument.constantCount, pool.begin() + first);
    std::memcpy(pool.data() + first + offset, data, size_t{count} * 4);
    argument.kind = RootArgumentKind::kConstants;
    argument.constantsFirst = first;
    argument.constantCount = size;
}

}  // namespace

void CommandList::WriteDeclaredConstants(const RootSignature* root, RootArgument& argument, uint32_t parameter,
                                         uint32_t count, const void* data, uint32_t offset)
{
    const RootParameter& declared = root->Parameters()[parameter];
    if (declared.type != RootParameterType::kConstants || offset + count > declared.constantCount) {
        GetDevice()->GetValidator().Report("root constants written beyond parameter " + std::to_string(parameter) +
                                           " on '" + Name() + "'");
        return;
    }
    WriteConstants(m_batch.constants, argument, declared.constantCount, count, data, offset);
}

void CommandList::SetGraphicsRoot32BitConstants(uint32_t parameter, uint32_t count, const void* data, uint32_t offset)
{
    if (RefuseWhenClosed("SetGraphicsRoot32BitConstants"))
        return;
    SetRootArgument(false, parameter, RootArgumentKind::kConstants, 0);
    if (parameter < m_state.graphicsArguments.size())
        WriteDeclaredConstants(m_state.graphicsRoot, m_state.graphicsArguments[parameter], parameter, count, data, offset);
}

void CommandList::SetComputeRoot32BitConstants(uint32_t parameter, uint32_t count, const void* data, uint32_t offset)
{
    if (RefuseWhenClosed("SetComputeRoot32BitConstants"))
        return;
    SetRootArgument(true, parameter, RootArgumentKind::kConstants, 0);
    if (parameter < m_state.computeArguments.size())
        WriteDeclaredConstants(m_state.computeRoot, m_state.computeArguments[parameter], parameter, count, data, offset);
}

void CommandList::OMSetRenderTargets(uint32_t count, const CpuDescriptorHandle* targets, bool singleRange,
                                     const CpuDescriptorHandle* depth)
{
    if (RefuseWhenClosed("OMSetRenderTargets"))
        return;
    if (count > 8) {
        GetDevice()->GetValidator().Report("OMSetRenderTargets with more than 8 targets");
        count = 8;
    }
    m_state.targetCount = count;
    for (uint32_t i = 0; i < 8; ++i)
        m_state.targets[i] = DescriptorRecord();
    for (uint32_t i = 0; i < count && targets != nullptr; ++i) {
        // One range: consecutive records from the first handle.
        const DescriptorRecord* record = singleRange ? RecordOf(targets[0]) + i : RecordOf(targets[i]);
        if (record != nullptr)
            m_state.targets[i] = *record;
        Uses(m_state.targets[i].resource);
    }
    m_state.hasDepth = depth != nullptr && depth->ptr != 0;
    m_state.depth = m_state.hasDepth ? *RecordOf(*depth) : DescriptorRecord();
    Uses(m_state.depth.resource);
    m_stateChanged = true;
}

void CommandList::OMSetBlendFactor(const float factor[4])
{
    if (RefuseWhenClosed("OMSetBlendFactor"))
        return;
    for (uint32_t i = 0; i < 4; ++i)
        m_state.blendFactor[i] = factor != nullptr ? factor[i] : 1.0f;
    m_stateChanged = true;
}

void CommandList::OMSetStencilRef(uint32_t reference)
{
    if (RefuseWhenClosed("OMSetStencilRef"))
        return;
    m_state.stencilReference = reference;
    m_stateChanged = true;
}

void CommandList::RSSetViewports(uint32_t count, const Viewport* viewports)
{
    if (RefuseWhenClosed("RSSetViewports"))
        return;
    m_state.hasViewport = count != 0 && viewports != nullptr;
    m_state.viewport = m_state.hasViewport ? viewports[0] : Viewport();
    m_stateChanged = true;
}

void CommandList::RSSetScissorRects(uint32_t count, const Rect* rects)
{
    if (RefuseWhenClosed("RSSetScissorRects"))
        return;
    m_state.hasScissor = count != 0 && rects != nullptr;
    m_state.scissor = m_state.hasScissor ? rects[0] : Rect();
    m_stateChanged = true;
}

void CommandList::IASetPrimitiveTopology(uint32_t topology)
{
    if (RefuseWhenClosed("IASetPrimitiveTopology"))
        return;
    m_state.topology = topology;
    m_stateChanged = true;
}

void CommandList::IASetVertexBuffers(uint32_t startSlot, uint32_t count, const VertexBufferView* views)
{
    if (RefuseWhenClosed("IASetVertexBuffers"))
        return;
    if (startSlot + count > kMaxVertexBufferSlots) {
        GetDevice()->GetValidator().Report("IASetVertexBuffers beyond slot 31");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        m_state.vertexBuffers[startSlot + i] = views != nullptr ? views[i] : VertexBufferView();
    m_stateChanged = true;
}

void CommandList::IASetIndexBuffer(const IndexBufferView* view)
{
    if (RefuseWhenClosed("IASetIndexBuffer"))
        return;
    m_state.indexBuffer = view != nullptr ? *view : IndexBufferView();
    m_stateChanged = true;
}

void CommandList::RSSetShadingRate(uint32_t rate, const uint32_t*)
{
    if (!RefuseWhenClosed("RSSetShadingRate"))
        m_shadingRate = rate;
}

void CommandList::RSSetShadingRateImage(Resource* image)
{
    if (!RefuseWhenClosed("RSSetShadingRateImage"))
        m_shadingRateImage = image;
}

void CommandList::DrawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex,
                                uint32_t startInstance)
{
    if (RefuseWhenClosed("DrawInstanced"))
        return;
    DrawRecord draw;
    draw.kind = DrawKind::kDraw;
    draw.arguments[0] = vertexCount;
    draw.arguments[1] = instanceCount;
    draw.arguments[2] = startVertex;
    draw.arguments[3] = startInstance;
    AppendDraw(draw);
}

void CommandList::DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex,
                                       int32_t baseVertex, uint32_t startInstance)
{
    if (RefuseWhenClosed("DrawIndexedInstanced"))
        return;
    DrawRecord draw;
    draw.kind = DrawKind::kDrawIndexed;
    draw.arguments[0] = indexCount;
    draw.arguments[1] = instanceCount;
    draw.arguments[2] = startIndex;
    draw.arguments[3] = static_cast<uint32_t>(baseVertex);
    draw.arguments[4] = startInstance;
    AppendDraw(draw);
}

void CommandList::Dispatch(uint32_t x, uint32_t y, uint32_t z)
{
    if (RefuseWhenClosed("Dispatch"))
        return;
    DrawRecord draw;
    draw.kind = DrawKind::kDispatch;
    draw.arguments[0] = x;
    draw.arguments[1] = y;
    draw.arguments[2] = z;
    AppendDraw(draw);
}

void CommandList::ExecuteIndirect(const CommandSignature* signature, uint32_t maxCount, Resource* arguments,
                                  uint64_t offset, Resource* countBuffer, uint64_t countOffset)
{
    if (RefuseWhenClosed("ExecuteIndirect"))
        return;
    if (signature == nullptr || arguments == nullptr) {
        GetDevice()->GetValidator().Report("ExecuteIndirect without a signature or argument buffer on '" + Name() + "'");
        return;
    }
    Uses(arguments);
    Uses(countBuffer);
    const DrawKind kind = signature->GetDesc().argument == IndirectArgumentType::kDispatch      ? DrawKind::kDispatch
                          : signature->GetDesc().argument == IndirectArgumentType::kDrawIndexed ? DrawKind::kDrawIndexed
                                                                                               : DrawKind::kDraw;
    for (uint32_t i = 0; i < maxCount; ++i) {
        DrawRecord draw;
        draw.kind = kind;
        draw.signature = signature;
        draw.argumentBuffer = arguments;
        draw.argumentOffset = offset + uint64_t{i} * signature->GetDesc().byteStride;
        draw.countBuffer = countBuffer;
        draw.countOffset = countOffset;
        draw.indirectIndex = i;
        AppendDraw(draw);
    }
}

}  // namespace host::gpu
