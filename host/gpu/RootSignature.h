#pragma once
// Root signatures of the software device: the description the layer above composes, its
// serialised form (a blob of our own, made by SerializeRootSignature and read back by
// Device::CreateRootSignature) and the created object, which pipeline creation asks whether a
// shader's bindings are reachable. The numbering of types, visibilities and flags follows the
// platform's, so the layer above passes its values through unchanged.
//
// Serialised layout, little-endian 32-bit fields: magic "TRSG", version 1, flags, parameter
// count p, static sampler count s; p parameter records (type, visibility, a, b, c: a table has
// a = its range count; constants a = register, b = space, c = value count; a root view a =
// register, b = space); the ranges of every table in parameter order (type, count, first
// register, space, offset in the table); s static samplers of 13 fields (filter, address U, V,
// W, LOD bias bits, anisotropy, comparison, border colour, minimum and maximum LOD bits,
// register, space, visibility).
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/ShaderBlob.h"

#include <cstdint>
#include <vector>

namespace host::gpu {

enum class ShaderVisibility : uint32_t { kAll = 0, kVertex = 1, kHull = 2, kDomain = 3, kGeometry = 4, kPixel = 5 };
enum class RootParameterType : uint32_t { kDescriptorTable = 0, kConstants = 1, kConstantBufferView = 2,
                                          kShaderResourceView = 3, kUnorderedAccessView = 4 };
enum class DescriptorRangeType : uint32_t { kShaderResource = 0, kUnorderedAccess = 1, kConstantBuffer = 2, kSampler = 3 };

constexpr uint32_t kRootFlagAllowInputLayout = 0x1;
constexpr uint32_t kRootFlagDenyVertex = 0x2;
constexpr uint32_t kRootFlagDenyHull = 0x4;
constexpr uint32_t kRootFlagDenyDomain = 0x8;
constexpr uint32_t kRootFlagDenyGeometry = 0x10;
constexpr uint32_t kRootFlagDenyPixel = 0x20;
constexpr uint32_t kRootFlagDenyAmplification = 0x100;
constexpr uint32_t kRootFlagDenyMesh = 0x200;
constexpr uint32_t kRootFlagResourceHeapIndexed = 0x400;
constexpr uint32_t kRootFlagSamplerHeapIndexed = 0x800;
constexpr uint32_t kRootFlagsKnown = 0xF3F;

constexpr uint32_t kRootSignatureMagic = 0x47535254;  // "TRSG"
constexpr uint32_t kRootSignatureVersion = 1;
// A root signature's size limit, in 32-bit words: a table costs 1, a root view 2, constants one each.
constexpr uint32_t kRootSignatureMaxWords = 64;

struct DescriptorRange {
    DescriptorRangeType type = DescriptorRangeType::kShaderResource;
    uint32_t count = 0;
    uint32_t baseRegister = 0;
    uint32_t space = 0;
    uint32_t offsetInTable = 0;
};

struct RootParameter {
    RootParameterType type = RootParameterType::kDescriptorTable;
    ShaderVisibility visibility = ShaderVisibility::kAll;
    uint32_t rangeCount = 0;                  // tables
    const DescriptorRange* ranges = nullptr;  // tables
    uint32_t shaderRegister = 0;              // constants and root views
    uint32_t space = 0;
    uint32_t constantCount = 0;               // constants
};

struct StaticSamplerDesc {
    uint32_t filter = 0;
    uint32_t addressU = 1, addressV = 1, addressW = 1;
    float mipLodBias = 0.0f;
    uint32_t maxAnisotropy = 1;
    uint32_t comparisonFunc = 0;
    uint32_t borderColor = 0;
    float minLod = 0.0f;
    float maxLod = 3.402823466e+38f;
    uint32_t shaderRegister = 0;
    uint32_t space = 0;
    ShaderVisibility visibility = ShaderVisibility::kAll;
};

struct RootSignatureDesc {
    uint32_t parameterCount = 0;
    const RootParameter* parameters = nullptr;
    uint32_t staticSamplerCount = 0;
    const StaticSamplerDesc* staticSamplers = nullptr;
    uint32_t flags = 0;
};

// The visibility of a stage's own parameters (compute shaders see every parameter).
ShaderVisibility VisibilityOfStage(ShaderStage stage);

// Serialises `desc` into `blob`; kInvalidArg (blob left empty) for an unknown type, visibility
// or flag, a table without ranges or more than the size limit.
HResult SerializeRootSignature(const RootSignatureDesc& desc, std::vector<uint8_t>* blob);

// A created root signature: the parsed description, immutable.
class RootSignature : public DeviceObject {
public:
    RootSignature(Device* device, uint64_t blobHash, uint32_t flags, std::vector<RootParameter> parameters,
                  std::vector<DescriptorRange> ranges, std::vector<StaticSamplerDesc> samplers);

    // 64-bit FNV-1 of the blob it was created from.
    uint64_t BlobHash() const { return m_blobHash; }
    uint32_t Flags() const { return m_flags; }
    const std::vector<RootParameter>& Parameters() const { return m_parameters; }
    const std::vector<StaticSamplerDesc>& StaticSamplers() const { return m_samplers; }

    // Whether a shader of `stage` reaches `binding` (space 0) through a parameter or static sampler
    // visible to it, and the stage is not denied root access.
    bool Reaches(ShaderStage stage, ShaderBinding binding) const;

private:
    uint64_t m_blobHash;
    uint32_t m_flags;
    std::vector<RootParameter> m_parameters;
    std::vector<DescriptorRange> m_ranges;  // the tables point into it
    std::vector<StaticSamplerDesc> m_samplers;
};

// Reads a serialised root signature; kInvalidArg for anything SerializeRootSignature would not
// write (wrong magic or version, a size that does not match the counts, unknown values).
HResult ParseRootSignature(const void* blob, size_t size, uint32_t* flags, std::vector<RootParameter>* parameters,
                           std::vector<DescriptorRange>* ranges, std::vector<StaticSamplerDesc>* samplers);

}  // namespace host::gpu
