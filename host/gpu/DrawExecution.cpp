#include "host/gpu/DrawExecution.h"

#include "host/gpu/CommandSignature.h"
#include "host/gpu/Device.h"
#include "host/gpu/DrawTrace.h"
#include "host/gpu/PipelineState.h"
#include "host/gpu/Resource.h"
#include "host/gpu/RootSignature.h"
#include "host/gpu/ShaderKernels.h"
#include "host/gpu/TexelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host::gpu {

namespace {

// Tables longer than this (bindless arrays) are neither checked nor traced view by view.
constexpr uint32_t kCheckedTableLength = 256;

const DescriptorRecord* RecordAtGpu(uint64_t handle)
{
    return reinterpret_cast<const DescriptorRecord*>(static_cast<uintptr_t>(handle));
}

// Whether `length` records from `table` lie inside one of the bound shader-visible heaps. A list
// that bound no heap is not checked.
bool TableInBoundHeap(const BoundState& state, uint64_t table, uint64_t length)
{
    if (state.heapCount == 0)
        return true;
    for (uint32_t i = 0; i < state.heapCount; ++i) {
        const DescriptorHeap* heap = state.heaps[i];
        const uint64_t start = heap->GetGPUDescriptorHandleForHeapStart().ptr;
        const uint64_t end = start + uint64_t{heap->GetDesc().numDescriptors} * sizeof(DescriptorRecord);
        if (start != 0 && table >= start && table < end && (end - table) / sizeof(DescriptorRecord) >= length)
            return true;
    }
    return false;
}

// Records a table's ranges reach (bindless arrays count their first record only).
uint64_t TableLength(const RootParameter& parameter)
{
    uint64_t length = 1;
    for (uint32_t r = 0; r < parameter.rangeCount; ++r) {
        const DescriptorRange& range = parameter.ranges[r];
        const uint64_t count = range.count > kCheckedTableLength ? 1 : range.count;
        length = std::max(length, uint64_t{range.offsetInTable} + count);
    }
    return length;
}

uint32_t ViewFormat(const DescriptorRecord& record)
{
    if (record.hasDesc && record.view.format != 0)
        return record.view.format;
    return record.resource != nullptr ? record.resource->GetDesc().format : 0u;
}

ViewKind KindOfRange(DescriptorRangeType type)
{
    switch (type) {
    case DescriptorRangeType::kShaderResource:
        return ViewKind::kShaderResource;
    case DescriptorRangeType::kUnorderedAccess:
        return ViewKind::kUnorderedAccess;
    case DescriptorRangeType::kConstantBuffer:
        return ViewKind::kConstantBuffer;
    case DescriptorRangeType::kSampler:
        return ViewKind::kSampler;
    }
    return ViewKind::kNone;
}

char RegisterClassOf(ViewKind kind)
{
    switch (kind) {
    case ViewKind::kUnorderedAccess:
        return 'u';
    case ViewKind::kConstantBuffer:
        return 'b';
    case ViewKind::kSampler:
        return 's';
    default:
        return 't';
    }
}

// The state a shader-resource read needs under a parameter's visibility.
uint32_t ReadStateFor(ShaderVisibility visibility, bool compute)
{
    if (compute)
        return kStateNonPixelShaderResource;
    return visibility == ShaderVisibility::kPixel || visibility == ShaderVisibility::kAll ? kStatePixelShaderResource
                                                                                         : kStateNonPixelShaderResource;
}

// The current state of a subresource on the GPU timeline.
uint32_t StateOf(Resource* resource, uint32_t subresource)
{
    if (resource == nullptr || subresource >= resource->TrackedStates().size())
        return 0;
    return resource->TrackedStates()[subresource].state;
}

// Checks every subresource a view covers for `required`; false (reported) when one is not in it.
bool CheckViewState(Validator& validator, const DescriptorRecord& record, uint32_t required, const char* what)
{
    if (record.resource == nullptr || required == 0)
        return true;
    if (record.resource->IsBuffer())
        return validator.OnUse(record.resource, 0, required, what);
    const ViewRange range = RangeOfView(record);
    bool ok = true;
    for (uint32_t slice = 0; slice < range.sliceCount; ++slice)
        for (uint32_t mip = 0; mip < range.mipCount; ++mip)
            ok &= validator.OnUse(record.resource, SubresourceOf(*record.resource, range.firstMip + mip,
                                                                  range.firstSlice + slice),
                                  required, what);
    return ok;
}

bool ReadIndirect(Validator& validator, Resource* buffer, uint64_t offset, uint32_t bytes, void* out)
{
    if (buffer == nullptr || !buffer->IsBuffer() || offset % 4 != 0 || offset + bytes > buffer->ByteSize()) {
        validator.Report("ExecuteIndirect reads outside its argument buffer");
        return false;
    }
    if (!validator.OnUse(buffer, 0, kStateIndirectArgument, "ExecuteIndirect"))
        return false;
    std::memcpy(out, buffer->Bytes() + offset, bytes);
    return true;
}

class DrawChecker {
public:
    DrawChecker(Device& device, const ResolvedDraw& draw) : m_validator(device.GetValidator()), m_draw(draw) {}

    bool Run()
    {
        const bool compute = m_draw.kind == DrawKind::kDispatch;
        const char* what = compute ? "Dispatch" : "draw";
        if (m_draw.pipeline == nullptr)
            return Refuse(std::string(what) + " without a pipeline");
        if (m_draw.pipeline->IsCompute() != compute)
            return Refuse(std::string(what) + " with a " + (compute ? "graphics" : "compute") + " pipeline");
        if (m_draw.rootSignature == nullptr)
            return Refuse(std::string(what) + " without a root signature");
        const RootSignature* expected = m_draw.pipeline->GetRootSignature();
        if (expected == nullptr || expected->BlobHash() != m_draw.rootSignature->BlobHash())
            return Refuse(std::string(what) + " whose pipeline was made for another root signature");
        const std::vector<RootArgument>& arguments = *m_draw.rootArguments;
        for (size_t i = 0; i < arguments.size(); ++i)
            if (arguments[i].kind == RootArgumentKind::kUnset)
                return Refuse(std::string(what) + " with root parameter " + std::to_string(i) + " not set");
        bool ok = true;
        for (const ResolvedView& view : m_draw.views)
            ok &= CheckViewState(m_validator, *view.record, view.requiredState, what);
        if (m_draw.argumentBuffer != nullptr)
            ok &= m_validator.OnUse(m_draw.argumentBuffer, 0, kStateIndirectArgument, "ExecuteIndirect");
        if (!compute)
            ok &= CheckTargets();
        return ok;
    }

private:
    bool Refuse(const std::string& reason)
    {
        m_validator.Report(reason + " on '" + std::string(m_draw.list) + "'");
        return false;
    }

    bool CheckTargets()
    {
        const BoundState& state = *m_draw.state;
        const PipelineState::Targets& targets = m_draw.pipeline->GetTargets();
        if (!state.hasViewport)
            return Refuse("draw without a viewport");
        for (uint32_t i = 0; i < 8; ++i) {
            const uint32_t bound = i < state.targetCount ? ViewFormat(state.targets[i]) : 0u;
            const uint32_t wanted = i < targets.count ? targets.formats[i] : 0u;
            if (bound != wanted)
                return Refuse("render target " + std::to_string(i) + " of format " + std::to_string(bound) +
                              " where the pipeline draws format " + std::to_string(wanted));
        }
        const uint32_t depth = state.hasDepth ? ViewFormat(state.depth) : 0u;
        if (targets.depthFormat != 0 && depth != targets.depthFormat)
            return Refuse("depth target of format " + std::to_string(depth) + " where the pipeline uses format " +
                          std::to_string(targets.depthFormat));
        bool ok = true;
        for (uint32_t i = 0; i < state.targetCount; ++i)
            ok &= CheckViewState(m_validator, state.targets[i], kStateRenderTarget, "draw");
        if (state.hasDepth && state.depth.resource != nullptr) {
            const ViewRange range = RangeOfView(state.depth);
            const uint32_t subresource = SubresourceOf(*state.depth.resource, range.firstMip, range.firstSlice);
            // A depth target written needs DEPTH_WRITE; one only read may also be in DEPTH_WRITE.
            if (targets.depthWrite || StateOf(state.depth.resource, subresource) != kStateDepthWrite)
                ok &= CheckViewState(m_validator, state.depth, targets.depthWrite ? kStateDepthWrite : kStateDepthRead,
                                     "draw");
        }
        return ok;
    }

    Validator& m_validator;
    const ResolvedDraw& m_draw;
};

TracedView TraceView(ViewKind kind, char registerClass, uint32_t index, const DescriptorRecord& record)
{
    TracedView traced;
    traced.kind = kind;
    traced.registerClass = registerClass;
    traced.registerIndex = index;
    traced.resource = record.resource;
    traced.format = ViewFormat(record);
    if (record.resource != nullptr) {
        const ViewRange range = RangeOfView(record);
        traced.subresource = SubresourceOf(*record.resource, range.firstMip, range.firstSlice);
        traced.state = StateOf(record.resource, traced.subresource);
    }
    return traced;
}

TraceEntry MakeTraceEntry(const ResolvedDraw& draw)
{
    TraceEntry entry;
    entry.kind = draw.kind;
    entry.indirect = draw.indirect;
    entry.list = std::string(draw.list);
    entry.pipeline = draw.pipeline;
    entry.rootSignature = draw.rootSignature;
    entry.rootArguments = *draw.rootArguments;
    entry.constants = draw.constants;
    for (const ResolvedView& view : draw.views)
        entry.views.push_back(TraceView(view.kind, view.registerClass, view.registerIndex, *view.record));
    const BoundState& state = *draw.state;
    if (draw.kind != DrawKind::kDispatch) {
        for (uint32_t i = 0; i < state.targetCount; ++i)
            entry.views.push_back(TraceView(ViewKind::kRenderTarget, 'o', i, state.targets[i]));
        if (state.hasDepth)
            entry.views.push_back(TraceView(ViewKind::kDepthStencil, 'd', 0, state.depth));
        entry.viewport = state.viewport;
        entry.scissor = state.scissor;
        entry.topology = state.topology;
    }
    std::memcpy(entry.arguments, draw.arguments, sizeof(entry.arguments));
    return entry;
}

}  // namespace

const DescriptorRecord* ResolvedDraw::ShaderResource(uint32_t reg) const
{
    for (const ResolvedView& view : views)
        if (view.kind == ViewKind::kShaderResource && view.registerIndex == reg)
            return view.record;
    return nullptr;
}

const DescriptorRecord* ResolvedDraw::UnorderedAccess(uint32_t reg) const
{
    for (const ResolvedView& view : views)
        if (view.kind == ViewKind::kUnorderedAccess && view.registerIndex == reg)
            return view.record;
    return nullptr;
}

void ResolvedDraw::PixelBounds(uint32_t* x0, uint32_t* y0, uint32_t* x1, uint32_t* y1) const
{
    const Viewport& v = state->viewport;
    double left = std::max(0.0, std::floor(static_cast<double>(v.x)));
    double top = std::max(0.0, std::floor(static_cast<double>(v.y)));
    double right = std::max(left, std::ceil(static_cast<double>(v.x) + v.width));
    double bottom = std::max(top, std::ceil(static_cast<double>(v.y) + v.height));
    if (state->hasScissor) {
        left = std::max(left, static_cast<double>(state->scissor.left));
        top = std::max(top, static_cast<double>(state->scissor.top));
        right = std::min(right, static_cast<double>(state->scissor.right));
        bottom = std::min(bottom, static_cast<double>(state->scissor.bottom));
    }
    *x0 = static_cast<uint32_t>(left);
    *y0 = static_cast<uint32_t>(top);
    *x1 = static_cast<uint32_t>(std::max(left, right));
    *y1 = static_cast<uint32_t>(std::max(top, bottom));
}

bool ResolveDraw(Device& device, const RecordedBatch& batch, const DrawRecord& draw, std::string_view list,
                 ResolvedDraw* resolved)
{
    Validator& validator = device.GetValidator();
    const BoundState& state = batch.states[draw.state];
    const bool compute = draw.kind == DrawKind::kDispatch;
    resolved->kind = draw.kind;
    resolved->list = list;
    resolved->state = &state;
    resolved->pipeline = state.pipeline;
    resolved->rootSignature = compute ? state.computeRoot : state.graphicsRoot;
    resolved->rootArguments = compute ? &state.computeArguments : &state.graphicsArguments;
    std::memcpy(resolved->arguments, draw.arguments, sizeof(draw.arguments));
    if (draw.signature != nullptr) {
        resolved->indirect = true;
        resolved->argumentBuffer = draw.argumentBuffer;
        if (draw.countBuffer != nullptr) {
            uint32_t count = 0;
            if (!ReadIndirect(validator, draw.countBuffer, draw.countOffset, 4, &count) || draw.indirectIndex >= count)
                return false;
        }
        if (!ReadIndirect(validator, draw.argumentBuffer, draw.argumentOffset, draw.signature->ArgumentBytes(),
                          resolved->arguments))
            return false;
    }
    if (resolved->rootSignature == nullptr)
        return true;
    const std::vector<RootParameter>& parameters = resolved->rootSignature->Parameters();
    const std::vector<RootArgument>& arguments = *resolved->rootArguments;
    for (size_t p = 0; p < parameters.size() && p < arguments.size(); ++p) {
        const RootParameter& parameter = parameters[p];
        const RootArgument& argument = arguments[p];
        if (argument.kind == RootArgumentKind::kConstants) {
            resolved->constants.insert(resolved->constants.end(), batch.constants.begin() + argument.constantsFirst,
                                       batch.constants.begin() + argument.constantsFirst + argument.constantCount);
            continue;
        }
        if (argument.kind != RootArgumentKind::kTable || parameter.type != RootParameterType::kDescriptorTable)
            continue;
        if (!TableInBoundHeap(state, argument.value, TableLength(parameter))) {
            validator.Report("a descriptor table outside its heap at root parameter " + std::to_string(p) + " on '" +
                             std::string(list) + "'");
            return false;
        }
        const DescriptorRecord* table = RecordAtGpu(argument.value);
        if (table == nullptr)
            continue;
        for (uint32_t r = 0; r < parameter.rangeCount; ++r) {
            const DescriptorRange& range = parameter.ranges[r];
            if (range.count > kCheckedTableLength)
                continue;
            const ViewKind kind = KindOfRange(range.type);
            for (uint32_t i = 0; i < range.count; ++i) {
                const DescriptorRecord* record = table + range.offsetInTable + i;
                if (record->kind == ViewKind::kNone || record->resource == nullptr)
                    continue;
                if (record->kind != kind) {
                    validator.Report("a descriptor of another kind at register " + std::string(1, RegisterClassOf(kind)) +
                                     std::to_string(range.baseRegister + i) + " on '" + std::string(list) + "'");
                    continue;
                }
                ResolvedView view;
                view.kind = kind;
                view.registerClass = RegisterClassOf(kind);
                view.registerIndex = range.baseRegister + i;
                view.record = record;
                view.requiredState = kind == ViewKind::kShaderResource    ? ReadStateFor(parameter.visibility, compute)
                                     : kind == ViewKind::kUnorderedAccess ? kStateUnorderedAccess
                                                                          : 0u;
                resolved->views.push_back(view);
            }
        }
    }
    return true;
}

void ExecuteDraw(Device& device, const ResolvedDraw& draw)
{
    DrawTrace& trace = device.Trace();
    if (!DrawChecker(device, draw).Run()) {
        trace.CountRefused();
        return;
    }
    const bool compute = draw.kind == DrawKind::kDispatch;
    if (compute)
        trace.CountDispatch();
    else
        trace.CountDraw();
    if (trace.Recording())
        trace.Add(MakeTraceEntry(draw));
    const ShaderKernel* kernel = draw.pipeline->Kernel(compute ? ShaderStage::kCompute : ShaderStage::kPixel);
    if (kernel == nullptr || kernel->function == nullptr)
        return;
    // Empty draws and dispatches run nothing.
    if (compute ? (draw.arguments[0] == 0 || draw.arguments[1] == 0 || draw.arguments[2] == 0)
                : (draw.arguments[0] == 0 || draw.arguments[1] == 0))
        return;
    ShaderKernelInvocation invocation;
    invocation.device = &device;
    invocation.draw = &draw;
    if (compute)
        std::memcpy(invocation.groups, draw.arguments, sizeof(invocation.groups));
    kernel->function(invocation);
}

namespace {

void ClearSurfaceRects(const TexelSurface& surface, const std::vector<Rect>& rects, const float* color,
                       const uint32_t* raw)
{
    auto fill = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        x0 = std::max<int64_t>(x0, 0);
        y0 = std::max<int64_t>(y0, 0);
        x1 = std::min<int64_t>(x1, surface.width);
        y1 = std::min<int64_t>(y1, surface.height);
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x) {
                if (raw != nullptr)
                    surface.StoreRaw(static_cast<uint32_t>(x), static_cast<uint32_t>(y), raw);
                else
                    surface.Store(static_cast<uint32_t>(x), static_cast<uint32_t>(y), color);
            }
    };
    if (rects.empty())
        fill(0, 0, surface.width, surface.height);
    for (const Rect& rect : rects)
        fill(rect.left, rect.top, rect.right, rect.bottom);
}

void ClearBufferView(const ClearRecord& clear, Resource* resource)
{
    const ViewDesc& view = clear.view.view;
    const uint32_t stride = view.structureByteStride != 0 ? view.structureByteStride : 4u;
    const uint64_t first = clear.view.hasDesc ? view.firstElementOrMip * stride : 0;
    const uint64_t bytes = clear.view.hasDesc ? uint64_t{view.countOrMipLevels} * stride : resource->ByteSize();
    const uint64_t end = std::min(resource->ByteSize(), first + bytes);
    // Buffers clear word by word with the first value, as raw views do.
    uint32_t word = clear.values[0];
    if (clear.kind == ClearKind::kUnorderedAccessFloat)
        std::memcpy(&word, &clear.color[0], 4);
    for (uint64_t at = first; at + 4 <= end; at += 4)
        std::memcpy(resource->Bytes() + at, &word, 4);
}

}  // namespace

void ExecuteClear(Device& device, const ClearRecord& clear)
{
    Validator& validator = device.GetValidator();
    const DescriptorRecord& view = clear.view;
    Resource* resource = clear.resource != nullptr ? clear.resource : view.resource;
    if (resource == nullptr || view.resource == nullptr) {
        validator.Report("clear of an empty view");
        return;
    }
    if (clear.resource != nullptr && clear.resource != view.resource) {
        validator.Report("UAV clear names another resource than its view's");
        return;
    }
    switch (clear.kind) {
    case ClearKind::kRenderTarget:
        if (view.kind != ViewKind::kRenderTarget) {
            validator.Report("ClearRenderTargetView of a view that is not a render-target view");
            return;
        }
        if (CheckViewState(validator, view, kStateRenderTarget, "ClearRenderTargetView"))
            ClearSurfaceRects(SurfaceOfView(view), clear.rects, clear.color, nullptr);
        return;
    case ClearKind::kDepthStencil: {
        if (view.kind != ViewKind::kDepthStencil) {
            validator.Report("ClearDepthStencilView of a view that is not a depth view");
            return;
        }
        if (!CheckViewState(validator, view, kStateDepthWrite, "ClearDepthStencilView"))
            return;
        if ((clear.flags & kClearFlagDepth) != 0) {
            const float depth[4] = {clear.depth, 0.0f, 0.0f, 0.0f};
            ClearSurfaceRects(SurfaceOfView(view), clear.rects, depth, nullptr);
        }
        return;
    }
    case ClearKind::kUnorderedAccessFloat:
    case ClearKind::kUnorderedAccessUint: {
        if (view.kind != ViewKind::kUnorderedAccess) {
            validator.Report("UAV clear of a view that is not an unordered-access view");
            return;
        }
        if (!CheckViewState(validator, view, kStateUnorderedAccess, "ClearUnorderedAccessView"))
            return;
        if (resource->IsBuffer()) {
            ClearBufferView(clear, resource);
            return;
        }
        const ViewRange range = RangeOfView(view);
        for (uint32_t slice = 0; slice < range.sliceCount; ++slice) {
            const TexelSurface surface = SurfaceOfView(view, slice);
            if (clear.kind == ClearKind::kUnorderedAccessUint && !IsTexelFormat(surface.format))
                continue;
            const bool raw = clear.kind == ClearKind::kUnorderedAccessUint;
            float asFloat[4];
            for (int i = 0; i < 4; ++i)
                asFloat[i] = static_cast<float>(clear.values[i]);
            // Integer formats take the raw values; others the values as numbers.
            const bool integer = raw && IsIntegerTexelFormat(surface.format);
            ClearSurfaceRects(surface, clear.rects, raw ? asFloat : clear.color, integer ? clear.values : nullptr);
        }
        return;
    }
    }
}

}  // namespace host::gpu
