#pragma once
// What a command list records for draws, dispatches and clears: the state bound when the command
// was recorded (a snapshot shared by the commands recorded while it stayed unchanged) and the
// command's own arguments. Render-target and depth views are read when they are bound, as the
// platform does; descriptor tables are read when the command runs.
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <vector>

namespace host::gpu {

class CommandSignature;
class PipelineState;
class RootSignature;

constexpr uint32_t kMaxRootParameters = 64;
constexpr uint32_t kMaxVertexBufferSlots = 32;

enum class RootArgumentKind : uint8_t { kUnset = 0, kTable, kConstantBufferView, kConstants };

// One root parameter's value: a table's GPU handle, a root view's GPU address, or the parameter's
// constants (in the batch's constant pool from `constantsFirst`).
struct RootArgument {
    RootArgumentKind kind = RootArgumentKind::kUnset;
    uint64_t value = 0;
    uint32_t constantsFirst = 0;
    uint32_t constantCount = 0;
};

// The state a draw or dispatch runs with.
struct BoundState {
    RootSignature* graphicsRoot = nullptr;
    RootSignature* computeRoot = nullptr;
    PipelineState* pipeline = nullptr;
    std::vector<RootArgument> graphicsArguments;  // by parameter index
    std::vector<RootArgument> computeArguments;
    DescriptorRecord targets[8];
    uint32_t targetCount = 0;
    DescriptorRecord depth;
    bool hasDepth = false;
    Viewport viewport;
    bool hasViewport = false;
    Rect scissor;
    bool hasScissor = false;
    uint32_t topology = 0;
    VertexBufferView vertexBuffers[kMaxVertexBufferSlots];
    IndexBufferView indexBuffer;
    float blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t stencilReference = 0;
    // The shader-visible heaps bound by SetDescriptorHeaps (none until a list binds any).
    DescriptorHeap* heaps[2] = {nullptr, nullptr};
    uint32_t heapCount = 0;
};

enum class DrawKind : uint8_t { kDraw, kDrawIndexed, kDispatch };

struct DrawRecord {
    DrawKind kind = DrawKind::kDraw;
    uint32_t state = 0;  // index into the batch's states
    // Draw: count, instances, start vertex, start instance. Indexed: count, instances, start index,
    // base vertex (as signed), start instance. Dispatch: the three group counts.
    uint32_t arguments[5] = {};
    // Indirect commands read their arguments here when they run.
    const CommandSignature* signature = nullptr;
    Resource* argumentBuffer = nullptr;
    uint64_t argumentOffset = 0;
    // With a count buffer, command `indirectIndex` of its ExecuteIndirect runs only while it is
    // below the count the buffer holds when the list runs.
    Resource* countBuffer = nullptr;
    uint64_t countOffset = 0;
    uint32_t indirectIndex = 0;
};

// Clears: the view as it was when recorded (render-target and depth views) or the UAV's
// shader-visible descriptor, the values and the rectangles (none: the whole view).
enum class ClearKind : uint8_t { kRenderTarget, kDepthStencil, kUnorderedAccessFloat, kUnorderedAccessUint };

struct ClearRecord {
    ClearKind kind = ClearKind::kRenderTarget;
    DescriptorRecord view;
    Resource* resource = nullptr;  // UAV clears: the resource named by the call
    float color[4] = {};
    uint32_t values[4] = {};
    uint32_t flags = 0;
    float depth = 0.0f;
    uint8_t stencil = 0;
    std::vector<Rect> rects;
};

}  // namespace host::gpu
