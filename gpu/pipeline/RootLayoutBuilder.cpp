#include "gpu/pipeline/RootLayoutBuilder.h"

#include "gpu/pipeline/BindingLayout.h"

void RootLayoutBuilder::Begin()
{
    m_dirtyMask = 0;
    m_rootCbvCount = 0;
    m_parameterCount = 0;
    m_stageFirstRootCbv = 0;
    m_stageFirstParameter = 0;
    m_flags = 0;
    m_stageMask = 0;
    m_overflowed = false;
    m_layoutHash = kHashStart;
}

ShaderTableBytes RootLayoutBuilder::AddStageParameters(uint32_t stage, const GpuShader& shader)
{
    const uint32_t base = m_parameterCount;
    m_currentStage = stage;
    ShaderTableBytes tables = shader.TableBytes();
    const uint32_t cbvs = shader.RootCbvCount();
    if (base + shader.RootParameterCount() > kMaxParameters || m_rootCbvCount + cbvs > kMaxRootCbvs) {
        // Copying on would write past the arrays; the layout cannot be made.
        m_overflowed = true;
        return tables;
    }
    m_stageFirstRootCbv = m_rootCbvCount;
    m_stageFirstParameter = static_cast<uint8_t>(base);
    const host::gpu::RootParameter* parameters = shader.RootParameters();
    for (uint32_t i = 0; i < cbvs; ++i) {
        m_parameters[base + i] = parameters[i];
        m_rootCbvParameters[m_rootCbvCount + i] = static_cast<uint8_t>(base + i);
    }
    m_parameterCount = static_cast<uint8_t>(base + cbvs);
    m_rootCbvCount = static_cast<uint8_t>(m_rootCbvCount + cbvs);
    if (static_cast<int8_t>(tables.resourceTable) >= 0) {
        m_parameters[m_parameterCount++] = parameters[tables.resourceTable];
        tables.resourceTable = static_cast<uint8_t>(tables.resourceTable + base);
    }
    if (static_cast<int8_t>(tables.samplerTable) >= 0) {
        m_parameters[m_parameterCount++] = parameters[tables.samplerTable];
        tables.samplerTable = static_cast<uint8_t>(tables.samplerTable + base);
    }
    m_layoutHash = m_layoutHash * 31 + shader.LayoutHash();
    if (m_parameterCount != base)
        m_stageMask |= static_cast<uint8_t>(1u << stage);
    if (const BindingLayout* layout = shader.Layout()) {
        const uint32_t countWord = layout->CountWord();
        m_flags |= static_cast<uint8_t>(((countWord >> 4) & 1) ? kFlagResourceHeapIndexed : 0);
        m_flags |= static_cast<uint8_t>(((countWord >> 5) & 1) ? kFlagSamplerHeapIndexed : 0);
        if (stage == kShaderStageVertex && layout->VertexInputWord() != 0)
            m_flags |= kFlagVertexInput;
    }
    m_stageTables[stage] = tables;
    return tables;
}

void RootLayoutBuilder::SetRootCbvAddress(uint32_t index, uint64_t address)
{
    if (index >= kMaxRootCbvs || m_rootCbvAddresses[index] == address)
        return;
    m_rootCbvAddresses[index] = address;
    m_dirtyMask |= 1u << index;
}

uint32_t RootLayoutBuilder::RootSignatureFlags() const
{
    using namespace host::gpu;
    uint32_t flags = kRootFlagDenyAmplification | kRootFlagDenyMesh;
    if (m_flags & kFlagVertexInput)
        flags |= kRootFlagAllowInputLayout;
    if (m_flags & kFlagResourceHeapIndexed)
        flags |= kRootFlagResourceHeapIndexed;
    if (m_flags & kFlagSamplerHeapIndexed)
        flags |= kRootFlagSamplerHeapIndexed;
    static constexpr uint32_t kDenyByStage[5] = {kRootFlagDenyVertex, kRootFlagDenyPixel, kRootFlagDenyGeometry,
                                                 kRootFlagDenyHull, kRootFlagDenyDomain};
    for (uint32_t stage = 0; stage < 5; ++stage)
        if ((m_stageMask & (1u << stage)) == 0)
            flags |= kDenyByStage[stage];
    return flags;
}
