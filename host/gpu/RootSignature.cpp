#include "host/gpu/RootSignature.h"

#include <cstring>

namespace host::gpu {

namespace {

constexpr uint32_t kRootHeaderWords = 5;
constexpr uint32_t kRootParameterWords = 5;
constexpr uint32_t kRootRangeWords = 5;
constexpr uint32_t kRootSamplerWords = 13;

void PutRootWord(std::vector<uint8_t>& blob, uint32_t value)
{
    const size_t at = blob.size();
    blob.resize(at + 4);
    std::memcpy(blob.data() + at, &value, 4);
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

bool KnownVisibility(uint32_t value)
{
    return value <= static_cast<uint32_t>(ShaderVisibility::kPixel);
}

// The 32-bit words a parameter costs in the root signature.
uint32_t RootCost(const RootParameter& parameter)
{
    switch (parameter.type) {
    case RootParameterType::kDescriptorTable:
        return 1;
    case RootParameterType::kConstants:
        return parameter.constantCount;
    default:
        return 2;
    }
}

uint32_t DenyFlagOfStage(ShaderStage stage)
{
    static constexpr uint32_t kByStage[kShaderStageCount] = {
        kRootFlagDenyVertex, kRootFlagDenyPixel, kRootFlagDenyGeometry, kRootFlagDenyHull, kRootFlagDenyDomain, 0};
    return kByStage[static_cast<uint32_t>(stage)];
}

bool VisibleTo(ShaderVisibility visibility, ShaderStage stage)
{
    // Compute shaders see every parameter, whatever its visibility.
    return stage == ShaderStage::kCompute || visibility == ShaderVisibility::kAll ||
           visibility == VisibilityOfStage(stage);
}

DescriptorRangeType RangeTypeOf(ShaderBindingKind kind)
{
    switch (kind) {
    case ShaderBindingKind::kConstantBuffer:
        return DescriptorRangeType::kConstantBuffer;
    case ShaderBindingKind::kShaderResource:
        return DescriptorRangeType::kShaderResource;
    case ShaderBindingKind::kUnorderedAccess:
        return DescriptorRangeType::kUnorderedAccess;
    default:
        return DescriptorRangeType::kSampler;
    }
}

}  // namespace

ShaderVisibility VisibilityOfStage(ShaderStage stage)
{
    static constexpr ShaderVisibility kByStage[kShaderStageCount] = {
        ShaderVisibility::kVertex, ShaderVisibility::kPixel, ShaderVisibility::kGeometry,
        ShaderVisibility::kHull, ShaderVisibility::kDomain, ShaderVisibility::kAll};
    return kByStage[static_cast<uint32_t>(stage)];
}

HResult SerializeRootSignature(const RootSignatureDesc& desc, std::vector<uint8_t>* blob)
{
    blob->clear();
    if ((desc.flags & ~kRootFlagsKnown) != 0 || (desc.parameterCount != 0 && desc.parameters == nullptr) ||
        (desc.staticSamplerCount != 0 && desc.staticSamplers == nullptr))
        return kInvalidArg;
    uint32_t cost = 0;
    for (uint32_t i = 0; i < desc.parameterCount; ++i) {
        const RootParameter& parameter = desc.parameters[i];
        if (static_cast<uint32_t>(parameter.type) > static_cast<uint32_t>(RootParameterType::kUnorderedAccessView) ||
            !KnownVisibility(static_cast<uint32_t>(parameter.visibility)))
            return kInvalidArg;
        if (parameter.type == RootParameterType::kDescriptorTable) {
            if (parameter.rangeCount == 0 || parameter.ranges == nullptr)
                return kInvalidArg;
            for (uint32_t r = 0; r < parameter.rangeCount; ++r)
                if (static_cast<uint32_t>(parameter.ranges[r].type) > static_cast<uint32_t>(DescriptorRangeType::kSampler) ||
                    parameter.ranges[r].count == 0)
                    return kInvalidArg;
        }
        cost += RootCost(parameter);
    }
    for (uint32_t i = 0; i < desc.staticSamplerCount; ++i)
        if (!KnownVisibility(static_cast<uint32_t>(desc.staticSamplers[i].visibility)))
            return kInvalidArg;
    if (cost > kRootSignatureMaxWords)
        return kInvalidArg;

    PutRootWord(*blob, kRootSignatureMagic);
    PutRootWord(*blob, kRootSignatureVersion);
    PutRootWord(*blob, desc.flags);
    PutRootWord(*blob, desc.parameterCount);
    PutRootWord(*blob, desc.staticSamplerCount);
    for (uint32_t i = 0; i < desc.parameterCount; ++i) {
        const RootParameter& parameter = desc.parameters[i];
        PutRootWord(*blob, static_cast<uint32_t>(parameter.type));
        PutRootWord(*blob, static_cast<uint32_t>(parameter.visibility));
        if (parameter.type == RootParameterType::kDescriptorTable) {
            PutRootWord(*blob, parameter.rangeCount);
            PutRootWord(*blob, 0);
            PutRootWord(*blob, 0);
        } else {
            PutRootWord(*blob, parameter.shaderRegister);
            PutRootWord(*blob, parameter.space);
            PutRootWord(*blob, parameter.type == RootParameterType::kConstants ? parameter.constantCount : 0);
        }
    }
    for (uint32_t i = 0; i < desc.parameterCount; ++i) {
        const RootParameter& parameter = desc.parameters[i];
        if (parameter.type != RootParameterType::kDescriptorTable)
            continue;
        for (uint32_t r = 0; r < parameter.rangeCount; ++r) {
            const DescriptorRange& range = parameter.ranges[r];
            PutRootWord(*blob, static_cast<uint32_t>(range.type));
            PutRootWord(*blob, range.count);
            PutRootWord(*blob, range.baseRegister);
            PutRootWord(*blob, range.space);
            PutRootWord(*blob, range.offsetInTable);
        }
    }
    for (uint32_t i = 0; i < desc.staticSamplerCount; ++i) {
        const StaticSamplerDesc& sampler = desc.staticSamplers[i];
        const uint32_t words[kRootSamplerWords] = {
            sampler.filter, sampler.addressU, sampler.addressV, sampler.addressW, FloatBits(sampler.mipLodBias),
            sampler.maxAnisotropy, sampler.comparisonFunc, sampler.borderColor, FloatBits(sampler.minLod),
            FloatBits(sampler.maxLod), sampler.shaderRegister, sampler.space, static_cast<uint32_t>(sampler.visibility)};
        for (uint32_t word : words)
            PutRootWord(*blob, word);
    }
    return kOk;
}

HResult ParseRootSignature(const void* data, size_t size, uint32_t* flags, std::vector<RootParameter>* parameters,
                           std::vector<DescriptorRange>* ranges, std::vector<StaticSamplerDesc>* samplers)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < 4 * kRootHeaderWords || size % 4 != 0)
        return kInvalidArg;
    const size_t wordCount = size / 4;
    auto word = [bytes](size_t index) {
        uint32_t value;
        std::memcpy(&value, bytes + 4 * index, 4);
        return value;
    };
    if (word(0) != kRootSignatureMagic || word(1) != kRootSignatureVersion || (word(2) & ~kRootFlagsKnown) != 0)
        return kInvalidArg;
    const uint64_t parameterCount = word(3);
    const uint64_t samplerCount = word(4);
    if (kRootHeaderWords + parameterCount * kRootParameterWords + samplerCount * kRootSamplerWords > wordCount)
        return kInvalidArg;

    std::vector<RootParameter> parsed(parameterCount);
    uint64_t rangeTotal = 0;
    uint32_t cost = 0;
    for (size_t i = 0; i < parameterCount; ++i) {
        const size_t at = kRootHeaderWords + i * kRootParameterWords;
        RootParameter& parameter = parsed[i];
        if (word(at) > static_cast<uint32_t>(RootParameterType::kUnorderedAccessView) || !KnownVisibility(word(at + 1)))
            return kInvalidArg;
        parameter.type = static_cast<RootParameterType>(word(at));
        parameter.visibility = static_cast<ShaderVisibility>(word(at + 1));
        if (parameter.type == RootParameterType::kDescriptorTable) {
            parameter.rangeCount = word(at + 2);
            if (parameter.rangeCount == 0)
                return kInvalidArg;
            rangeTotal += parameter.rangeCount;
        } else {
            parameter.shaderRegister = word(at + 2);
            parameter.space = word(at + 3);
            parameter.constantCount = parameter.type == RootParameterType::kConstants ? word(at + 4) : 0;
        }
        cost += RootCost(parameter);
        if (cost > kRootSignatureMaxWords)
            return kInvalidArg;
    }
    const uint64_t rangesStart = kRootHeaderWords + parameterCount * kRootParameterWords;
    const uint64_t samplersStart = rangesStart + rangeTotal * kRootRangeWords;
    if (samplersStart + samplerCount * kRootSamplerWords != wordCount)
        return kInvalidArg;

    std::vector<DescriptorRange> parsedRanges(rangeTotal);
    for (size_t r = 0; r < rangeTotal; ++r) {
        const size_t at = rangesStart + r * kRootRangeWords;
        if (word(at) > static_cast<uint32_t>(DescriptorRangeType::kSampler) || word(at + 1) == 0)
            return kInvalidArg;
        parsedRanges[r] = {static_cast<DescriptorRangeType>(word(at)), word(at + 1), word(at + 2), word(at + 3), word(at + 4)};
    }
    size_t nextRange = 0;
    for (RootParameter& parameter : parsed) {
        if (parameter.type != RootParameterType::kDescriptorTable)
            continue;
        parameter.ranges = parsedRanges.data() + nextRange;
        nextRange += parameter.rangeCount;
    }
    std::vector<StaticSamplerDesc> parsedSamplers(samplerCount);
    for (size_t s = 0; s < samplerCount; ++s) {
        const size_t at = samplersStart + s * kRootSamplerWords;
        if (!KnownVisibility(word(at + 12)))
            return kInvalidArg;
        StaticSamplerDesc& sampler = parsedSamplers[s];
        sampler = {word(at), word(at + 1), word(at + 2), word(at + 3), BitsFloat(word(at + 4)), word(at + 5),
                   word(at + 6), word(at + 7), BitsFloat(word(at + 8)), BitsFloat(word(at + 9)), word(at + 10),
                   word(at + 11), static_cast<ShaderVisibility>(word(at + 12))};
    }
    *flags = word(2);
    // Moving a vector keeps its buffer, so the tables' range pointers stay valid.
    *parameters = std::move(parsed);
    *ranges = std::move(parsedRanges);
    *samplers = std::move(parsedSamplers);
    return kOk;
}

RootSignature::RootSignature(Device* device, uint64_t blobHash, uint32_t flags, std::vector<RootParameter> parameters,
                             std::vector<DescriptorRange> ranges, std::vector<StaticSamplerDesc> samplers)
    : DeviceObject(device), m_blobHash(blobHash), m_flags(flags), m_parameters(std::move(parameters)), m_ranges(std::move(ranges)),
      m_samplers(std::move(samplers))
{
}

bool RootSignature::Reaches(ShaderStage stage, ShaderBinding binding) const
{
    if ((m_flags & DenyFlagOfStage(stage)) != 0)
        return false;
    const uint32_t shaderRegister = binding.shaderRegister;
    if (binding.kind == ShaderBindingKind::kSampler) {
        for (const StaticSamplerDesc& sampler : m_samplers)
            if (sampler.space == 0 && sampler.shaderRegister == shaderRegister && VisibleTo(sampler.visibility, stage))
                return true;
    }
    for (const RootParameter& parameter : m_parameters) {
        if (!VisibleTo(parameter.visibility, stage))
            continue;
        switch (parameter.type) {
        case RootParameterType::kDescriptorTable:
            for (uint32_t r = 0; r < parameter.rangeCount; ++r) {
                const DescriptorRange& range = parameter.ranges[r];
                if (range.type == RangeTypeOf(binding.kind) && range.space == 0 && shaderRegister >= range.baseRegister &&
                    shaderRegister - range.baseRegister < range.count)
                    return true;
            }
            break;
        case RootParameterType::kConstants:
        case RootParameterType::kConstantBufferView:
            if (binding.kind == ShaderBindingKind::kConstantBuffer && parameter.space == 0 &&
                parameter.shaderRegister == shaderRegister)
                return true;
            break;
        case RootParameterType::kShaderResourceView:
            if (binding.kind == ShaderBindingKind::kShaderResource && parameter.space == 0 &&
                parameter.shaderRegister == shaderRegister)
                return true;
            break;
        case RootParameterType::kUnorderedAccessView:
            if (binding.kind == ShaderBindingKind::kUnorderedAccess && parameter.space == 0 &&
                parameter.shaderRegister == shaderRegister)
                return true;
            break;
        }
    }
    return false;
}

}  // namespace host::gpu
