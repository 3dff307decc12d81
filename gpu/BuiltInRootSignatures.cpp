#include "gpu/BuiltInRootSignatures.h"

#include "gpu/SamplerWord.h"
#include "gpu/names/Fnv1Hash.h"
#include "host/gpu/Device.h"

#include <vector>

const BuiltInRootSignatureDesc kBuiltInRootSignatures[kBuiltInRootSignatureCount] = {
    {host::gpu::ShaderVisibility::kPixel, 4, 0, 0x3AA},
    {host::gpu::ShaderVisibility::kAll, 8, 1, 0x26A},
    {host::gpu::ShaderVisibility::kAll, 4, 1, 0x2A},
    {host::gpu::ShaderVisibility::kPixel, 4, 0, 0x2A},
    {host::gpu::ShaderVisibility::kAll, 4, 4, 0x3AA},
    {host::gpu::ShaderVisibility::kAll, 0, 2, 0x3AA},
};

bool CreateBuiltInRootSignature(RootSignatureRecord* record, host::gpu::Device* device, const DeviceErrorReport& report,
                                const BuiltInRootSignatureDesc& desc)
{
    using namespace host::gpu;
    const DescriptorRange textureRange{DescriptorRangeType::kShaderResource, 1, 0, 0, 0};
    const DescriptorRange uavRange{DescriptorRangeType::kUnorderedAccess, desc.uavCount, 0, 0, 0};
    RootParameter parameters[3];
    uint32_t count = 0;
    if (desc.constantCount != 0) {
        RootParameter& constants = parameters[count++];
        constants.type = RootParameterType::kConstants;
        constants.constantCount = desc.constantCount;
    }
    RootParameter& textures = parameters[count++];
    textures.type = RootParameterType::kDescriptorTable;
    textures.rangeCount = 1;
    textures.ranges = &textureRange;
    if (desc.uavCount != 0) {
        RootParameter& uavs = parameters[count++];
        uavs.type = RootParameterType::kDescriptorTable;
        uavs.rangeCount = 1;
        uavs.ranges = &uavRange;
    }
    for (uint32_t i = 0; i < count; ++i)
        parameters[i].visibility = desc.visibility;

    StaticSamplerDesc sampler;
    const bool hasSampler = ((desc.samplerWord >> 6) & 0xF) != kBuiltInNoSamplerCode;
    if (hasSampler)
        MakeStaticSamplerDesc(&sampler, desc.samplerWord, desc.visibility);
    const RootSignatureDesc rootDesc{count, parameters, hasSampler ? 1u : 0u, hasSampler ? &sampler : nullptr,
                                     kBuiltInRootSignatureFlags};
    std::vector<uint8_t> blob;
    HResult result = SerializeRootSignature(rootDesc, &blob);
    if (Failed(result)) {
        report(result);
        return false;
    }
    RootSignature* created = nullptr;
    result = device->CreateRootSignature(0, blob.data(), blob.size(), &created);
    if (Failed(result)) {
        report(result);
        return false;
    }
    record->rootSignature = created;
    record->hash = Fnv1Hash64(blob.data(), blob.size());
    return true;
}
