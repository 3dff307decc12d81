#pragma once
// CommandList: records copies, barriers, queries, predication, clears, draws and dispatches for a
// queue of its type. Open after creation and after Reset; Close ends recording; executing an
// open list is a misuse the validator reports. State set on the list (root signatures and
// arguments, pipeline, targets, viewport, scissor, input buffers) is snapshotted into each draw
// or dispatch; the queue validates and runs them (DrawExecution.h). Recording is
// single-threaded per list.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/RecordedCommand.h"

#include <functional>
#include <initializer_list>

namespace host::gpu {

class CommandAllocator;
class CommandSignature;
class DescriptorHeap;
class PipelineState;
class QueryHeap;
class RootSignature;

struct PredicationState {
    Resource* buffer = nullptr;
    uint64_t offset = 0;
    PredicationOp op = PredicationOp::kEqualZero;
};

class CommandList : public DeviceObject {
public:
    CommandList(Device* device, CommandListType type, CommandAllocator* allocator);
    ~CommandList() override;

    CommandListType GetType() const { return m_type; }
    HResult Close();
    HResult Reset(CommandAllocator* allocator, void* initialState);

    void CopyBufferRegion(Resource* destination, uint64_t destinationOffset, Resource* source, uint64_t sourceOffset,
                          uint64_t size);
    void CopyTextureRegion(const TextureCopyLocation* destination, uint32_t x, uint32_t y, uint32_t z,
                           const TextureCopyLocation* source, const Box* sourceBox);
    void CopyResource(Resource* destination, Resource* source);
    void DiscardResource(Resource* resource, const void* region);
    void ResourceBarrier(uint32_t count, const host::gpu::ResourceBarrier* barriers);
    void BeginQuery(QueryHeap* heap, QueryType type, uint32_t index);
    void EndQuery(QueryHeap* heap, QueryType type, uint32_t index);
    void ResolveQueryData(QueryHeap* heap, QueryType type, uint32_t start, uint32_t count, Resource* destination,
                          uint64_t destinationOffset);
    void SetPredication(Resource* buffer, uint64_t offset, PredicationOp op);

    // Clears (CommandList_draws.cpp). Render-target and depth views are read now; a UAV clear
    // names the shader-visible descriptor, its CPU twin and the resource.
    void ClearRenderTargetView(CpuDescriptorHandle view, const float color[4], uint32_t rectCount, const Rect* rects);
    void ClearDepthStencilView(CpuDescriptorHandle view, uint32_t flags, float depth, uint8_t stencil,
                               uint32_t rectCount, const Rect* rects);
    void ClearUnorderedAccessViewFloat(GpuDescriptorHandle view, CpuDescriptorHandle cpuView, Resource* resource,
                                       const float values[4], uint32_t rectCount, const Rect* rects);
    void ClearUnorderedAccessViewUint(GpuDescriptorHandle view, CpuDescriptorHandle cpuView, Resource* resource,
                                      const uint32_t values[4], uint32_t rectCount, const Rect* rects);

    // Bound state.
    void SetDescriptorHeaps(uint32_t count, DescriptorHeap* const* heaps);
    void SetGraphicsRootSignature(RootSignature* rootSignature);
    void SetComputeRootSignature(RootSignature* rootSignature);
    void SetPipelineState(PipelineState* pipeline);
    void SetGraphicsRootDescriptorTable(uint32_t parameter, GpuDescriptorHandle table);
    void SetComputeRootDescriptorTable(uint32_t parameter, GpuDescriptorHandle table);
    void SetGraphicsRootConstantBufferView(uint32_t parameter, uint64_t address);
    void SetComputeRootConstantBufferView(uint32_t parameter, uint64_t address);
    void SetGraphicsRoot32BitConstants(uint32_t parameter, uint32_t count, const void* data, uint32_t offset);
    void SetComputeRoot32BitConstants(uint32_t parameter, uint32_t count, const void* data, uint32_t offset);
    void OMSetRenderTargets(uint32_t count, const CpuDescriptorHandle* targets, bool singleRange,
                            const CpuDescriptorHandle* depth);
    void OMSetBlendFactor(const float factor[4]);
    void OMSetStencilRef(uint32_t reference);
    void RSSetViewports(uint32_t count, const Viewport* viewports);
    void RSSetScissorRects(uint32_t count, const Rect* rects);
    void IASetPrimitiveTopology(uint32_t topology);
    void IASetVertexBuffers(uint32_t startSlot, uint32_t count, const VertexBufferView* views);
    void IASetIndexBuffer(const IndexBufferView* view);
    // Shading rate: kept for inspection only (the software device shades every pixel).
    void RSSetShadingRate(uint32_t rate, const uint32_t* combiners);
    void RSSetShadingRateImage(Resource* image);

    // Draws and dispatches.
    void DrawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex, uint32_t startInstance);
    void DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex, int32_t baseVertex,
                              uint32_t startInstance);
    void Dispatch(uint32_t x, uint32_t y, uint32_t z);
    // Runs `maxCount` commands of the signature whose arguments the buffer holds from `offset`;
    // a count buffer, when given, lowers the count to the 32-bit value it holds.
    void ExecuteIndirect(const CommandSignature* signature, uint32_t maxCount, Resource* arguments, uint64_t offset,
                         Resource* countBuffer, uint64_t countOffset);

    // Work a library outside the device records into the list (the upscaler libraries' passes):
    // run on the queue in order with the other commands, skipped under predication like a draw.
    // `resources` are the resources it reads and writes.
    void RecordHostWork(std::function<void()> work, std::initializer_list<Resource*> resources);

    // The shading rate last set (for inspection).
    uint32_t ShadingRate() const { return m_shadingRate; }
    Resource* ShadingRateImage() const { return m_shadingRateImage; }

    bool IsClosed() const { return m_closed; }
    // The predication set last while recording (none after Reset).
    const PredicationState& GetPredication() const { return m_predication; }
    uint32_t RecordedCommandCount() const { return static_cast<uint32_t>(m_batch.commands.size()); }
    // A copy of what the list holds, for the queue; null allocator when the list is open.
    RecordedBatch Snapshot() const;
    CommandAllocator* Allocator() const { return m_allocator; }

private:
    RecordedCommand& Append(CommandKind kind);
    void RecordQuery(CommandKind kind, const char* call, QueryHeap* heap, QueryType type, uint32_t index);
    void Uses(Resource* resource);
    bool RefuseWhenClosed(const char* call);
    // The snapshot index draws recorded now use (a new one after any state change).
    uint32_t CurrentState();
    void SetRootArgument(bool compute, uint32_t parameter, RootArgumentKind kind, uint64_t value);
    void AppendDraw(const DrawRecord& draw);
    void WriteDeclaredConstants(const RootSignature* root, RootArgument& argument, uint32_t parameter, uint32_t count,
                                const void* data, uint32_t offset);
    void AppendClear(ClearRecord clear);

    CommandListType m_type;
    CommandAllocator* m_allocator;
    bool m_closed = false;
    RecordedBatch m_batch;
    PredicationState m_predication;
    BoundState m_state;
    bool m_stateChanged = true;
    uint32_t m_shadingRate = 0;
    Resource* m_shadingRateImage = nullptr;
};

}  // namespace host::gpu
