#include "host/gpu/PipelineState.h"

#include "host/gpu/BlobHash.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/RootSignature.h"
#include "host/gpu/ShaderKernels.h"

#include <cstring>

namespace host::gpu {

namespace {

uint64_t DigestBytes(uint64_t hash, const void* data, size_t size)
{
    return HashBlob64(data, size, hash);
}

template <class T>
uint64_t DigestValue(uint64_t hash, const T& value)
{
    return DigestBytes(hash, &value, sizeof(value));
}

uint64_t DigestShader(uint64_t hash, const ShaderBytecode& shader)
{
    hash = DigestValue(hash, static_cast<uint64_t>(shader.data != nullptr ? shader.size : 0));
    return shader.data != nullptr ? DigestBytes(hash, shader.data, shader.size) : hash;
}

uint64_t DigestRootSignature(uint64_t hash, const RootSignature* rootSignature)
{
    return DigestValue(hash, rootSignature != nullptr ? rootSignature->BlobHash() : 0);
}

bool IsDepthFormat(uint32_t format)
{
    return format == kFormatD32Float || format == kFormatD24UnormS8Uint || format == kFormatD16Unorm ||
           format == kFormatD32FloatS8X24Uint;
}

bool IsPresent(const ShaderBytecode& shader)
{
    return shader.data != nullptr && shader.size != 0;
}

struct StageCheck {
    HResult result = kOk;
    const char* reason = nullptr;
};

// Reads one stage's blob, finds its kernel and checks its bindings against the root signature.
StageCheck CheckStage(const ShaderBytecode& shader, ShaderStage stage, const RootSignature& rootSignature,
                      const ShaderKernel** kernel, ShaderBlobInfo* info)
{
    if (Failed(ParseShaderBlob(shader.data, shader.size, info)))
        return {kInvalidArg, "a shader blob cannot be read"};
    if (info->stage != stage)
        return {kInvalidArg, "a shader blob is of another stage"};
    const ShaderKernel* found = FindShaderKernel(info->kernel);
    if (found == nullptr || (found->stageMask & (1u << static_cast<uint32_t>(stage))) == 0)
        return {kInvalidArg, "a shader's kernel is not registered for its stage"};
    for (uint32_t i = 0; i < info->bindingCount; ++i)
        if (!rootSignature.Reaches(stage, info->Binding(i)))
            return {kInvalidArg, "a shader binding is not reachable through the root signature"};
    *kernel = found;
    return {};
}

HResult Refuse(const char** reason, const char* text)
{
    if (reason != nullptr)
        *reason = text;
    return kInvalidArg;
}

}  // namespace

PipelineState::PipelineState(Device* device, RootSignature* rootSignature, bool compute, uint64_t digest)
    : DeviceObject(device), m_rootSignature(rootSignature), m_compute(compute), m_digest(digest)
{
    m_rootSignature->AddRef();
}

PipelineState::~PipelineState()
{
    m_rootSignature->Release();
}

uint64_t DigestGraphicsPipeline(const GraphicsPipelineDesc& desc)
{
    uint64_t hash = DigestRootSignature(kBlobHashBasis, desc.rootSignature);
    for (const ShaderBytecode* shader : {&desc.vs, &desc.ps, &desc.ds, &desc.hs, &desc.gs})
        hash = DigestShader(hash, *shader);
    hash = DigestValue(hash, desc.blend.alphaToCoverage);
    hash = DigestValue(hash, desc.blend.independentBlend);
    for (const RenderTargetBlendDesc& target : desc.blend.targets) {
        const uint32_t words[] = {target.blendEnable, target.logicOpEnable, target.srcBlend, target.destBlend,
                                  target.blendOp, target.srcBlendAlpha, target.destBlendAlpha, target.blendOpAlpha,
                                  target.logicOp, target.writeMask};
        hash = DigestValue(hash, words);
    }
    const RasterizerDesc& r = desc.rasterizer;
    const uint32_t raster[] = {r.fillMode, r.cullMode, r.frontCounterClockwise, static_cast<uint32_t>(r.depthBias),
                               r.depthClip, r.multisample, r.antialiasedLine, r.forcedSampleCount, r.conservative};
    hash = DigestValue(hash, raster);
    hash = DigestValue(hash, r.depthBiasClamp);
    hash = DigestValue(hash, r.slopeScaledDepthBias);
    const DepthStencilDesc& d = desc.depthStencil;
    const uint32_t depth[] = {d.depthEnable, d.depthWriteMask, d.depthFunc, d.stencilEnable, d.stencilReadMask,
                              d.stencilWriteMask, d.front.failOp, d.front.depthFailOp, d.front.passOp, d.front.func,
                              d.back.failOp, d.back.depthFailOp, d.back.passOp, d.back.func};
    hash = DigestValue(hash, depth);
    hash = DigestValue(hash, desc.inputElementCount);
    for (uint32_t i = 0; i < desc.inputElementCount && desc.inputElements != nullptr; ++i) {
        const InputElementDesc& element = desc.inputElements[i];
        if (element.semanticName != nullptr)
            hash = DigestBytes(hash, element.semanticName, std::strlen(element.semanticName));
        const uint32_t fields[] = {element.semanticIndex, element.format, element.inputSlot,
                                   element.alignedByteOffset, element.inputSlotClass, element.instanceDataStepRate};
        hash = DigestValue(hash, fields);
    }
    const uint32_t rest[] = {desc.sampleMask, static_cast<uint32_t>(desc.topologyType), desc.renderTargetCount,
                             desc.depthStencilFormat, desc.sampleCount, desc.sampleQuality, desc.nodeMask, desc.flags};
    hash = DigestValue(hash, rest);
    return DigestValue(hash, desc.renderTargetFormats);
}

uint64_t DigestComputePipeline(const ComputePipelineDesc& desc)
{
    uint64_t hash = DigestRootSignature(0x84222325CBF29CE4ull, desc.rootSignature);
    hash = DigestShader(hash, desc.cs);
    const uint32_t rest[] = {desc.nodeMask, desc.flags};
    return DigestValue(hash, rest);
}

HResult ValidateGraphicsPipeline(const GraphicsPipelineDesc& desc, const ShaderKernel** kernels, const char** reason)
{
    if (desc.rootSignature == nullptr)
        return Refuse(reason, "no root signature");
    if (!IsPresent(desc.vs))
        return Refuse(reason, "no vertex shader");
    if (desc.renderTargetCount > 8)
        return Refuse(reason, "more than eight render targets");
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t format = desc.renderTargetFormats[i];
        if (i < desc.renderTargetCount && (format == kFormatUnknown || GetFormatInfo(format).bytesPerElement == 0 ||
                                           GetFormatInfo(format).blockCompressed || IsDepthFormat(format)))
            return Refuse(reason, "a render target has no colour format");
        if (i >= desc.renderTargetCount && format != kFormatUnknown)
            return Refuse(reason, "a format is given beyond the render-target count");
    }
    if (desc.depthStencilFormat != kFormatUnknown && !IsDepthFormat(desc.depthStencilFormat))
        return Refuse(reason, "the depth-stencil format is not a depth format");
    if (desc.sampleCount != 1)
        return Refuse(reason, "only one sample is supported");
    if (desc.inputElementCount != 0 && (desc.rootSignature->Flags() & kRootFlagAllowInputLayout) == 0)
        return Refuse(reason, "an input layout without the root signature's input-layout flag");
    if (IsPresent(desc.hs) != IsPresent(desc.ds))
        return Refuse(reason, "a hull shader without a domain shader, or the reverse");
    if (IsPresent(desc.hs) != (desc.topologyType == PrimitiveTopologyType::kPatch))
        return Refuse(reason, "the patch topology and the hull shader disagree");

    const ShaderKernel* found[kShaderStageCount] = {};
    ShaderBlobInfo info;
    const struct {
        const ShaderBytecode* shader;
        ShaderStage stage;
    } stages[] = {{&desc.vs, ShaderStage::kVertex}, {&desc.ps, ShaderStage::kPixel}, {&desc.gs, ShaderStage::kGeometry},
                  {&desc.hs, ShaderStage::kHull}, {&desc.ds, ShaderStage::kDomain}};
    for (const auto& stage : stages) {
        if (!IsPresent(*stage.shader))
            continue;
        const StageCheck check =
            CheckStage(*stage.shader, stage.stage, *desc.rootSignature, &found[static_cast<uint32_t>(stage.stage)], &info);
        if (Failed(check.result))
            return Refuse(reason, check.reason);
        if (stage.stage == ShaderStage::kPixel && info.outputCount > desc.renderTargetCount)
            return Refuse(reason, "the pixel shader writes a render target that has no format");
    }
    if (kernels != nullptr)
        std::memcpy(kernels, found, sizeof(found));
    return kOk;
}

HResult ValidateComputePipeline(const ComputePipelineDesc& desc, const ShaderKernel** kernels, const char** reason)
{
    if (desc.rootSignature == nullptr)
        return Refuse(reason, "no root signature");
    if (!IsPresent(desc.cs))
        return Refuse(reason, "no compute shader");
    const ShaderKernel* found[kShaderStageCount] = {};
    ShaderBlobInfo info;
    const StageCheck check = CheckStage(desc.cs, ShaderStage::kCompute, *desc.rootSignature,
                                        &found[static_cast<uint32_t>(ShaderStage::kCompute)], &info);
    if (Failed(check.result))
        return Refuse(reason, check.reason);
    if (kernels != nullptr)
        std::memcpy(kernels, found, sizeof(found));
    return kOk;
}

}  // namespace host::gpu
