// The software device's root-signature, pipeline and pipeline-library creation.
#include "host/gpu/Device.h"

#include "host/gpu/BlobHash.h"
#include "host/gpu/PipelineLibrary.h"
#include "host/gpu/PipelineState.h"
#include "host/gpu/RootSignature.h"
#include "host/gpu/ShaderKernels.h"

#include <new>
#include <string>
#include <vector>

namespace host::gpu {

HResult Device::CreateRootSignature(uint32_t nodeMask, const void* blob, size_t size, RootSignature** rootSignature)
{
    if (rootSignature == nullptr || nodeMask > 1)
        return kInvalidArg;
    if (const HResult fault = m_faults.Check(CreateCall::kRootSignature); Failed(fault))
        return fault;
    uint32_t flags = 0;
    std::vector<RootParameter> parameters;
    std::vector<DescriptorRange> ranges;
    std::vector<StaticSamplerDesc> samplers;
    if (Failed(ParseRootSignature(blob, size, &flags, &parameters, &ranges, &samplers))) {
        m_validator.Report("CreateRootSignature: the blob is not a serialised root signature");
        return kInvalidArg;
    }
    auto* created = new (std::nothrow)
        RootSignature(this, HashBlob64(blob, size), flags, std::move(parameters), std::move(ranges), std::move(samplers));
    if (created == nullptr)
        return kOutOfMemory;
    *rootSignature = created;
    return kOk;
}

namespace {

void RememberTargets(PipelineState* pipeline, const GraphicsPipelineDesc& desc)
{
    PipelineState::Targets targets;
    targets.count = desc.renderTargetCount;
    for (uint32_t i = 0; i < 8; ++i)
        targets.formats[i] = desc.renderTargetFormats[i];
    targets.depthFormat = desc.depthStencilFormat;
    targets.depthWrite = desc.depthStencil.depthEnable && desc.depthStencil.depthWriteMask != 0;
    pipeline->SetTargets(targets);
}

void RememberTargets(PipelineState*, const ComputePipelineDesc&) {}

// Checks a description, reporting a refusal to the validator, and makes its pipeline.
template <class Desc>
HResult MakeCheckedPipeline(Device* device, const Desc& desc, bool compute, const char* call,
                            HResult (*validate)(const Desc&, const ShaderKernel**, const char**),
                            uint64_t (*digest)(const Desc&), PipelineState** pipeline)
{
    const ShaderKernel* kernels[kShaderStageCount] = {};
    const char* reason = nullptr;
    if (Failed(validate(desc, kernels, &reason))) {
        device->GetValidator().Report(std::string(call) + ": " + reason);
        return kInvalidArg;
    }
    auto* created = new (std::nothrow) PipelineState(device, desc.rootSignature, compute, digest(desc));
    if (created == nullptr)
        return kOutOfMemory;
    for (uint32_t s = 0; s < kShaderStageCount; ++s)
        created->SetKernel(static_cast<ShaderStage>(s), kernels[s]);
    RememberTargets(created, desc);
    *pipeline = created;
    return kOk;
}

}  // namespace

HResult Device::MakeGraphicsPipelineState(const GraphicsPipelineDesc& desc, bool compile, PipelineState** pipeline)
{
    const HResult result = MakeCheckedPipeline(this, desc, false, "CreateGraphicsPipelineState",
                                               &ValidateGraphicsPipeline, &DigestGraphicsPipeline, pipeline);
    if (compile && !Failed(result))
        m_pipelineCompiles.fetch_add(1, std::memory_order_relaxed);
    return result;
}

HResult Device::MakeComputePipelineState(const ComputePipelineDesc& desc, bool compile, PipelineState** pipeline)
{
    const HResult result = MakeCheckedPipeline(this, desc, true, "CreateComputePipelineState",
                                               &ValidateComputePipeline, &DigestComputePipeline, pipeline);
    if (compile && !Failed(result))
        m_pipelineCompiles.fetch_add(1, std::memory_order_relaxed);
    return result;
}

HResult Device::CreateGraphicsPipelineState(const GraphicsPipelineDesc& desc, PipelineState** pipeline)
{
    if (pipeline == nullptr)
        return kInvalidArg;
    if (const HResult fault = m_faults.Check(CreateCall::kPipelineState); Failed(fault))
        return fault;
    return MakeGraphicsPipelineState(desc, true, pipeline);
}

HResult Device::CreateComputePipelineState(const ComputePipelineDesc& desc, PipelineState** pipeline)
{
    if (pipeline == nullptr)
        return kInvalidArg;
    if (const HResult fault = m_faults.Check(CreateCall::kPipelineState); Failed(fault))
        return fault;
    return MakeComputePipelineState(desc, true, pipeline);
}

HResult Device::CreatePipelineLibrary(const void* data, size_t size, PipelineLibrary** library)
{
    if (library == nullptr)
        return kInvalidArg;
    if (const HResult fault = m_faults.Check(CreateCall::kPipelineLibrary); Failed(fault))
        return fault;
    auto* created = new (std::nothrow) PipelineLibrary(this);
    if (created == nullptr)
        return kOutOfMemory;
    if (data != nullptr && size != 0 && Failed(created->Deserialize(data, size))) {
        created->Release();
        return kInvalidArg;
    }
    *library = created;
    return kOk;
}

}  // namespace host::gpu
