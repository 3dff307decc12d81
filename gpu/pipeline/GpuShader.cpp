#include "gpu/pipeline/GpuShader.h"

#include "gpu/names/Fnv1Hash.h"
#include "gpu/object/GpuObject.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/PipelineCache.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemorySystem.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kContainerMagic = 0x45504F48;  // "HOPE"
constexpr uint32_t kPlainBlobMagic = 0x43425844;  // "DXBC"
constexpr uint32_t kTagDx12 = 0x32315844;         // "DX12"
constexpr uint32_t kTagDx11 = 0x31315844;         // "DX11"
constexpr uint32_t kContainerEntryBytes = 16;

uint32_t ReadContainerWord(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The bytecode copy lives in the process heap allocator (the C++ heap before it exists).
void* AllocateBytecodeCopy(size_t size, ::Allocator** allocator)
{
    *allocator = GetMallocAllocator();
    if (*allocator != nullptr)
        return AllocateMemory(size, *allocator, 16);
    return ::operator new(size, std::nothrow);
}

void FreeBytecodeCopy(void* copy, size_t size, ::Allocator* allocator)
{
    if (allocator != nullptr)
        FreeMemory(copy, size, allocator);
    else
        ::operator delete(copy);
}

// A range as the layout hash reads it: five 32-bit fields.
uint32_t HashShaderRange(uint32_t hash, const host::gpu::DescriptorRange& range)
{
    const uint32_t fields[5] = {static_cast<uint32_t>(range.type), range.count, range.baseRegister, range.space,
                                range.offsetInTable};
    return Fnv1Hash32(fields, sizeof(fields), hash);
}

// A root constant-buffer view as the layout hash reads it: 32 bytes.
uint32_t HashShaderCbv(uint32_t hash, const host::gpu::RootParameter& parameter)
{
    const uint32_t fields[8] = {2, 0, parameter.shaderRegister, parameter.space, 0, 0,
                                static_cast<uint32_t>(parameter.visibility), 0};
    return Fnv1Hash32(fields, sizeof(fields), hash);
}

}  // namespace

host::gpu::ShaderVisibility ShaderStageVisibility(uint32_t stage)
{
    return stage < host::gpu::kShaderStageCount ? host::gpu::VisibilityOfStage(static_cast<host::gpu::ShaderStage>(stage))
                                                : host::gpu::ShaderVisibility::kAll;
}

GpuShader::GpuShader(uint32_t stage) : m_stage(stage)
{
    if (stage == kShaderStageVertex || stage == kShaderStageCompute) {
        m_pipelineMap = new (std::nothrow) ShaderPipelineMap;
        if (m_pipelineMap != nullptr)
            m_pipelineMap->compute = stage == kShaderStageCompute;
    }
}

GpuShader::~GpuShader()
{
    ReleaseData();
    delete m_pipelineMap;
}

bool GpuShader::ReadsVertexInput() const
{
    return m_stage == kShaderStageVertex && m_layout != nullptr && m_layout->VertexInputWord() != 0;
}

bool GpuShader::PickBytecode(const void* container, size_t length, const void** bytecode, size_t* size)
{
    const auto* bytes = static_cast<const uint8_t*>(container);
    if (bytes == nullptr || length < 4)
        return false;
    const uint32_t magic = ReadContainerWord(bytes);
    if (magic == kPlainBlobMagic) {
        *bytecode = bytes;
        *size = length;
        return true;
    }
    if (magic != kContainerMagic || length < 8)
        return false;
    const uint64_t count = ReadContainerWord(bytes + 4);
    // The container comes from content: its table and entries must lie inside the blob.
    if (count == 0 || count > (length - 8) / kContainerEntryBytes)
        return false;
    const uint64_t dataStart = 8 + kContainerEntryBytes * count;
    const uint8_t* chosen = nullptr;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + 8 + kContainerEntryBytes * i;
        const uint32_t tag = ReadContainerWord(entry);
        if (tag == kTagDx12) {
            chosen = entry;
            break;
        }
        if (tag == kTagDx11)
            chosen = entry;
    }
    if (chosen == nullptr)
        return false;
    const uint64_t offset = ReadContainerWord(chosen + 4);
    const uint64_t entrySize = ReadContainerWord(chosen + 8);
    if (dataStart + offset + entrySize > length)
        return false;
    *bytecode = bytes + dataStart + offset;
    *size = static_cast<size_t>(entrySize);
    return true;
}

bool GpuShader::GetBytecode()
{
    return PickBytecode(m_copy, m_copyLength, &m_bytecode, &m_bytecodeSize);
}

bool GpuShader::Initialize(uint32_t stage, const void* bytecode, size_t length, BindingLayout* layout)
{
    m_stage = stage;
    ReleaseData();
    if (length != 0) {
        m_copy = AllocateBytecodeCopy(length, &m_copyAllocator);
        if (m_copy == nullptr)
            return false;
        std::memcpy(m_copy, bytecode, length);
        m_copyLength = length;
    }
    if (layout != nullptr)
        layout->AddRef();
    m_layout = layout;
    if (!BuildRootParameters()) {
        ReleaseData();
        return false;
    }
    m_shaderId = Fnv1Hash32(m_copy, m_copyLength);
    return true;
}

bool GpuShader::BuildRootParameters()
{
    using namespace host::gpu;
    m_flags = 0;
    m_tables = ShaderTableBytes{};
    m_layoutHash = 0;
    if (m_layout == nullptr)
        return true;
    const BindingCounts counts = m_layout->Counts();
    if (counts.samplers != 0)
        m_flags |= kFlagSamplers;
    if (counts.unorderedAccess != 0)
        m_flags |= kFlagUnorderedAccess;
    if (counts.constantBuffers != 0)
        m_flags |= kFlagConstantBuffers;
    if (counts.textures != 0)
        m_flags |= kFlagShaderResources;
    m_flagCount = static_cast<uint8_t>(__builtin_popcount(m_flags));
    const bool resourceTable = (m_flags & (kFlagShaderResources | kFlagUnorderedAccess)) != 0;
    const bool samplerTable = (m_flags & kFlagSamplers) != 0;
    m_cbvCount = counts.constantBuffers;
    m_parameterCount = m_cbvCount + (resourceTable ? 1 : 0) + (samplerTable ? 1 : 0);
    const uint32_t rangeCount = ((m_flags & kFlagShaderResources) ? 1 : 0) + ((m_flags & kFlagUnorderedAccess) ? 1 : 0) +
                                (samplerTable ? 1 : 0);
    if (m_parameterCount == 0)
        return true;

    m_blockBytes = m_parameterCount * sizeof(RootParameter) + rangeCount * sizeof(DescriptorRange);
    void* block = GpuObject::AllocateStorage(m_blockBytes, &m_blockAllocator);
    if (block == nullptr)
        return false;
    m_parameters = static_cast<RootParameter*>(block);
    auto* ranges = reinterpret_cast<DescriptorRange*>(m_parameters + m_parameterCount);
    const ShaderVisibility visibility = ShaderStageVisibility(m_stage);
    const uint32_t* words = m_layout->SlotWords();
    uint32_t p = 0;
    for (; p < m_cbvCount; ++p) {
        RootParameter& parameter = *new (&m_parameters[p]) RootParameter;
        parameter.type = RootParameterType::kConstantBufferView;
        parameter.visibility = visibility;
        parameter.shaderRegister = m_layout->SlotWordCount() != 0 ? (words[p] & 0xFF) : 0;
    }
    uint32_t r = 0;
    const uint16_t srvRange = m_layout->TextureRange();
    const uint16_t uavRange = m_layout->UnorderedAccessRange();
    const uint16_t samplerRange = m_layout->SamplerRange();
    if (resourceTable) {
        RootParameter& parameter = *new (&m_parameters[p]) RootParameter;
        parameter.type = RootParameterType::kDescriptorTable;
        parameter.visibility = visibility;
        parameter.ranges = ranges + r;
        uint32_t srvCount = 0;
        if (m_flags & kFlagShaderResources) {
            srvCount = uint32_t{srvRange} >> 8;
            new (&ranges[r++]) DescriptorRange{DescriptorRangeType::kShaderResource, srvCount, srvRange & 0xFFu, 0, 0};
        }
        if (m_flags & kFlagUnorderedAccess)
            new (&ranges[r++]) DescriptorRange{DescriptorRangeType::kUnorderedAccess, uint32_t{uavRange} >> 8, uavRange & 0xFFu,
                                               0, srvCount};
        parameter.rangeCount = static_cast<uint32_t>(ranges + r - parameter.ranges);
        m_tables.resourceTable = static_cast<uint8_t>(p++);
        m_tables.descriptorCount = static_cast<uint8_t>(srvCount + (uavRange >> 8));
        m_tables.srvBias = static_cast<uint8_t>(-(srvRange & 0xFF));
        m_tables.uavBias = static_cast<uint8_t>(srvCount - (uavRange & 0xFF));
    }
    if (samplerTable) {
        RootParameter& parameter = *new (&m_parameters[p]) RootParameter;
        parameter.type = RootParameterType::kDescriptorTable;
        parameter.visibility = visibility;
        parameter.ranges = ranges + r;
        parameter.rangeCount = 1;
        new (&ranges[r++]) DescriptorRange{DescriptorRangeType::kSampler, uint32_t{samplerRange} >> 8, samplerRange & 0xFFu, 0, 0};
        m_tables.samplerTable = static_cast<uint8_t>(p++);
        m_tables.samplerCount = static_cast<uint8_t>(samplerRange >> 8);
        m_tables.samplerBias = static_cast<uint8_t>(-(samplerRange & 0xFF));
    }

    // A vertex shader that reads vertex input starts its hash from 6, every other from its stage.
    uint32_t hash = ReadsVertexInput() ? 6u : m_stage;
    for (uint32_t i = 0; i < r; ++i)
        hash = HashShaderRange(hash, ranges[i]);
    for (uint32_t i = 0; i < m_cbvCount; ++i)
        hash = HashShaderCbv(hash, m_parameters[i]);
    m_layoutHash = hash;
    return true;
}

void GpuShader::ReleaseData()
{
    if (m_copy != nullptr)
        FreeBytecodeCopy(m_copy, m_copyLength, m_copyAllocator);
    m_copy = nullptr;
    m_copyLength = 0;
    m_bytecode = nullptr;
    m_bytecodeSize = 0;
    if (m_parameters != nullptr)
        GpuObject::FreeStorage(m_parameters, m_blockBytes, m_blockAllocator);
    m_parameters = nullptr;
    m_parameterCount = 0;
    m_cbvCount = 0;
    m_blockBytes = 0;
    if (m_layout != nullptr)
        m_layout->Release();
    m_layout = nullptr;
}

host::gpu::PipelineState* GpuShader::GetComputePipeline(const RootSignatureRecord& rootSignature)
{
    return PipelineCache::Instance().GetShaderComputePipeline(*this, rootSignature);
}

void GpuShader::Release()
{
    if (m_pipelineMap != nullptr)
        PipelineCache::Instance().ReleasePipelines(*m_pipelineMap);
    ReleaseData();
}
