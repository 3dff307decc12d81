#pragma once
// Draws and dispatches on the GPU timeline. The executing queue resolves each recorded command
// into one record (state, root arguments, the views its descriptor tables name, indirect
// arguments read from buffer memory) and hands it to ExecuteDraw, which validates it (pipeline
// against root signature and target formats, every root argument set, every bound view in the
// state its use needs), counts it, adds it to the device's trace and runs the kernel of its
// pixel or compute stage when that stage has one. Clears run here too. Queue thread only.
#include "host/gpu/DrawRecord.h"
#include "host/gpu/RecordedCommand.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace host::gpu {

class Device;

// A view a descriptor table names, with the shader register it is bound at and the state its
// use needs.
struct ResolvedView {
    ViewKind kind = ViewKind::kNone;
    char registerClass = 't';
    uint32_t registerIndex = 0;
    const DescriptorRecord* record = nullptr;
    uint32_t requiredState = 0;
};

struct ResolvedDraw {
    DrawKind kind = DrawKind::kDraw;
    bool indirect = false;
    std::string_view list;
    PipelineState* pipeline = nullptr;
    RootSignature* rootSignature = nullptr;
    const std::vector<RootArgument>* rootArguments = nullptr;
    std::vector<uint32_t> constants;  // every constants parameter, in parameter order
    std::vector<ResolvedView> views;
    const BoundState* state = nullptr;
    Resource* argumentBuffer = nullptr;
    uint32_t arguments[5] = {};

    // The view bound at a register (null when none): t# shader resources, u# unordered access.
    const DescriptorRecord* ShaderResource(uint32_t reg) const;
    const DescriptorRecord* UnorderedAccess(uint32_t reg) const;
    // The viewport rectangle within the scissor, in whole pixels [x0, x1) x [y0, y1).
    void PixelBounds(uint32_t* x0, uint32_t* y0, uint32_t* x1, uint32_t* y1) const;
};

// Resolves the batch's draw record `draw`: false when it does not run (its indirect count is
// below its index, or its arguments cannot be read, which is reported).
bool ResolveDraw(Device& device, const RecordedBatch& batch, const DrawRecord& draw, std::string_view list,
                 ResolvedDraw* resolved);
// Validates, counts, traces and runs one resolved draw or dispatch.
void ExecuteDraw(Device& device, const ResolvedDraw& draw);
void ExecuteClear(Device& device, const ClearRecord& clear);

}  // namespace host::gpu
