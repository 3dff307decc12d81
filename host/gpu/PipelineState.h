#pragma once
// Pipeline states of the software device: the graphics and compute descriptions the layer above
// fills (numbering of its enumerations as the platform's), their validation at creation, and the
// created object. A pipeline is "compiled" by checking it whole: every stage's shader blob is
// read and its kernel found, every binding of every stage is reachable through the root
// signature, the pixel shader's outputs have render targets, and the formats and topology agree.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/ShaderBlob.h"

#include <cstddef>
#include <cstdint>

namespace host::gpu {

class RootSignature;
struct ShaderKernel;

struct RenderTargetBlendDesc {
    bool blendEnable = false;
    bool logicOpEnable = false;
    uint32_t srcBlend = 2, destBlend = 1, blendOp = 1;  // one, zero, add
    uint32_t srcBlendAlpha = 2, destBlendAlpha = 1, blendOpAlpha = 1;
    uint32_t logicOp = 4;  // no-op
    uint8_t writeMask = 15;
};

struct BlendDesc {
    bool alphaToCoverage = false;
    bool independentBlend = false;
    RenderTargetBlendDesc targets[8];
};

struct RasterizerDesc {
    uint32_t fillMode = 3;  // 2 wireframe, 3 solid
    uint32_t cullMode = 3;  // 1 none, 2 front, 3 back
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClip = true;
    bool multisample = false;
    bool antialiasedLine = false;
    uint32_t forcedSampleCount = 0;
    uint32_t conservative = 0;
};

struct DepthStencilOpDesc {
    uint32_t failOp = 1, depthFailOp = 1, passOp = 1;  // keep
    uint32_t func = 8;                                 // always
};

struct DepthStencilDesc {
    bool depthEnable = true;
    uint32_t depthWriteMask = 1;  // 0 none, 1 all
    uint32_t depthFunc = 2;       // less
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    DepthStencilOpDesc front;
    DepthStencilOpDesc back;
};

struct ShaderBytecode {
    const void* data = nullptr;
    size_t size = 0;
};

enum class PrimitiveTopologyType : uint32_t { kUndefined = 0, kPoint = 1, kLine = 2, kTriangle = 3, kPatch = 4 };

struct GraphicsPipelineDesc {
    RootSignature* rootSignature = nullptr;
    ShaderBytecode vs, ps, ds, hs, gs;
    BlendDesc blend;
    uint32_t sampleMask = 0xFFFFFFFFu;
    RasterizerDesc rasterizer;
    DepthStencilDesc depthStencil;
    const InputElementDesc* inputElements = nullptr;
    uint32_t inputElementCount = 0;
    PrimitiveTopologyType topologyType = PrimitiveTopologyType::kTriangle;
    uint32_t renderTargetCount = 0;
    uint32_t renderTargetFormats[8] = {};
    uint32_t depthStencilFormat = 0;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    uint32_t nodeMask = 0;
    uint32_t flags = 0;
};

struct ComputePipelineDesc {
    RootSignature* rootSignature = nullptr;
    ShaderBytecode cs;
    uint32_t nodeMask = 0;
    uint32_t flags = 0;
};

// A created pipeline: holds a reference to its root signature and knows its kernels.
class PipelineState : public DeviceObject {
public:
    PipelineState(Device* device, RootSignature* rootSignature, bool compute, uint64_t digest);
    ~PipelineState() override;

    bool IsCompute() const { return m_compute; }
    RootSignature* GetRootSignature() const { return m_rootSignature; }
    // What the description was, as a 64-bit digest (the pipeline library compares it).
    uint64_t Digest() const { return m_digest; }
    // The kernel of a stage; null for an absent stage.
    const ShaderKernel* Kernel(ShaderStage stage) const { return m_kernels[static_cast<uint32_t>(stage)]; }
    void SetKernel(ShaderStage stage, const ShaderKernel* kernel) { m_kernels[static_cast<uint32_t>(stage)] = kernel; }

    // What a graphics pipeline draws into: its target formats, depth format and whether it
    // writes depth (draws are checked against these).
    struct Targets {
        uint32_t count = 0;
        uint32_t formats[8] = {};
        uint32_t depthFormat = 0;
        bool depthWrite = false;
    };
    const Targets& GetTargets() const { return m_targets; }
    void SetTargets(const Targets& targets) { m_targets = targets; }

private:
    RootSignature* m_rootSignature;
    bool m_compute;
    uint64_t m_digest;
    const ShaderKernel* m_kernels[kShaderStageCount] = {};
    Targets m_targets;
};

// The digests of descriptions: equal descriptions give equal digests (pointers are followed:
// the shaders' bytes, the input elements' fields and names, the root signature's parameters).
uint64_t DigestGraphicsPipeline(const GraphicsPipelineDesc& desc);
uint64_t DigestComputePipeline(const ComputePipelineDesc& desc);

// The validation of creation: kOk, or kInvalidArg with `reason` (when given) naming the check
// that failed; `kernels` (6 entries, when given) receives the stages' kernels.
HResult ValidateGraphicsPipeline(const GraphicsPipelineDesc& desc, const ShaderKernel** kernels, const char** reason);
HResult ValidateComputePipeline(const ComputePipelineDesc& desc, const ShaderKernel** kernels, const char** reason);

}  // namespace host::gpu
