#pragma once
// RootLayoutBuilder: collects the root parameters of the shader stages a command context binds
// for one draw into one root-signature layout, with a running layout hash, the stages that gave
// parameters and the flags the shaders ask for. It holds at most 42 parameters and 32 root
// constant-buffer views; a shader set that would pass either limit marks the layout as too
// large, and the root signature cache then refuses it. One per command context, used by its
// render worker only.
#include "gpu/pipeline/GpuShader.h"
#include "host/gpu/RootSignature.h"

#include <cstdint>

class RootLayoutBuilder {
public:
    static constexpr uint32_t kMaxParameters = 42;
    static constexpr uint32_t kMaxRootCbvs = 32;
    static constexpr uint64_t kHashStart = 0x811C9DC5u;

    // Flags bits: 0 vertex input used, 1 resource heap indexed directly, 2 sampler heap indexed.
    static constexpr uint8_t kFlagVertexInput = 1;
    static constexpr uint8_t kFlagResourceHeapIndexed = 2;
    static constexpr uint8_t kFlagSamplerHeapIndexed = 4;

    // A new shader set: counts, masks and flags 0, hash restarted, no overflow.
    void Begin();
    // Appends the stage's parameters of `shader` and answers the stage's table bytes with its two
    // parameter indices made absolute; a shader that does not fit leaves the layout unchanged,
    // marks it too large and answers its bytes as they are.
    ShaderTableBytes AddStageParameters(uint32_t stage, const GpuShader& shader);

    const host::gpu::RootParameter* Parameters() const { return m_parameters; }
    uint32_t ParameterCount() const { return m_parameterCount; }
    uint32_t RootCbvCount() const { return m_rootCbvCount; }
    uint8_t Flags() const { return m_flags; }
    uint8_t StageMask() const { return m_stageMask; }
    uint64_t LayoutHash() const { return m_layoutHash; }
    bool Overflowed() const { return m_overflowed; }
    const ShaderTableBytes& StageTables(uint32_t stage) const { return m_stageTables[stage]; }
    uint8_t StageFirstParameter() const { return m_stageFirstParameter; }
    uint8_t StageFirstRootCbv() const { return m_stageFirstRootCbv; }

    // Root constant-buffer addresses (filled by the stage binding); a changed one marks its bit.
    void SetRootCbvAddress(uint32_t index, uint64_t address);
    uint64_t RootCbvAddress(uint32_t index) const { return m_rootCbvAddresses[index]; }
    uint8_t RootCbvParameter(uint32_t index) const { return m_rootCbvParameters[index]; }
    uint32_t DirtyMask() const { return m_dirtyMask; }
    void ClearDirty() { m_dirtyMask = 0; }

    // The native root-signature flags of the layout: mesh and amplification access always denied,
    // the input-assembler flag for vertex input, the two heap-indexing flags, and root access
    // denied to each graphics stage that gave no parameters.
    uint32_t RootSignatureFlags() const;

private:
    host::gpu::RootParameter m_parameters[kMaxParameters];
    uint64_t m_rootCbvAddresses[kMaxRootCbvs] = {};
    uint8_t m_rootCbvParameters[kMaxRootCbvs] = {};
    uint32_t m_dirtyMask = 0;
    uint8_t m_stageFirstRootCbv = 0;
    uint8_t m_stageFirstParameter = 0;
    uint8_t m_rootCbvCount = 0;
    uint8_t m_parameterCount = 0;
    uint8_t m_flags = 0;
    uint8_t m_stageMask = 0;
    bool m_overflowed = false;
    uint32_t m_currentStage = 0;
    uint64_t m_layoutHash = kHashStart;
    ShaderTableBytes m_stageTables[6];
};
