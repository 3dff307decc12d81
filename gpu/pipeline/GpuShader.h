#pragma once
// GpuShader: the implementation behind a shader object handle (ShaderHandle). It keeps a copy
// of the shader's bytecode container and the bytecode picked from it, a reference to its
// BindingLayout, and the root parameters its stage needs, derived once from that layout: one
// root constant-buffer view per constant buffer, then one table for its shader-resource and
// unordered-access views, then one table for its samplers. Vertex and compute shaders also keep
// the pipelines looked up through them (ShaderPipelineMap). Made by loader threads and read-only
// afterwards; its pipeline map is guarded by the pipeline cache's program locks.
#include "gpu/pipeline/RootSignatureRecord.h"
#include "gpu/pipeline/ShaderPipelineMap.h"
#include "host/gpu/RootSignature.h"

#include <cstddef>
#include <cstdint>

class Allocator;
class BindingLayout;
class ShaderHandle;

// Stage indices: 0 vertex, 1 pixel, 2 geometry, 3 hull, 4 domain, 5 compute.
constexpr uint32_t kShaderStageVertex = 0;
constexpr uint32_t kShaderStagePixel = 1;
constexpr uint32_t kShaderStageGeometry = 2;
constexpr uint32_t kShaderStageHull = 3;
constexpr uint32_t kShaderStageDomain = 4;
constexpr uint32_t kShaderStageCompute = 5;

// The native visibility of a stage's parameters.
host::gpu::ShaderVisibility ShaderStageVisibility(uint32_t stage);

// The eight bytes a root layout takes of a shader: the indices of its resource-table and
// sampler-table parameters (0xFF none), the resource table's descriptor count, the sampler
// count and three register-to-slot biases.
struct ShaderTableBytes {
    uint8_t resourceTable = 0xFF;
    uint8_t samplerTable = 0xFF;
    uint8_t descriptorCount = 0;
    uint8_t samplerCount = 0;
    uint8_t srvBias = 0;
    uint8_t uavBias = 0;
    uint8_t samplerBias = 0;
    uint8_t unused = 0;
};
static_assert(sizeof(ShaderTableBytes) == 8);

class GpuShader {
public:
    static constexpr uint8_t kFlagConstantBuffers = 1;
    static constexpr uint8_t kFlagShaderResources = 2;
    static constexpr uint8_t kFlagSamplers = 4;
    static constexpr uint8_t kFlagUnorderedAccess = 8;

    explicit GpuShader(uint32_t stage);
    GpuShader(const GpuShader&) = delete;
    GpuShader& operator=(const GpuShader&) = delete;
    // Destroying a vertex or compute shader empties its pipeline map.
    ~GpuShader();

    // Copies the bytecode, takes a reference to `layout` (null: no bindings) and builds the
    // root parameters, layout hash and shader id; false (data freed) when memory is short.
    bool Initialize(uint32_t stage, const void* bytecode, size_t length, BindingLayout* layout);
    // Frees the bytecode copy, the root-parameter block and the layout reference.
    void ReleaseData();
    // The stage's release: vertex shaders drop their graphics pipelines, compute shaders their
    // compute pipelines, then the data; other stages only free the data.
    void Release();

    // Picks the bytecode of this device's API out of the shader's copy into Bytecode(); false
    // when there is none.
    bool GetBytecode();
    // The same pick over any container: a plain "DXBC" blob is used whole; a "HOPE" container
    // gives its first "DX12" entry, else its last "DX11" entry. The entry table and the chosen
    // entry must lie inside `length` bytes; false otherwise.
    static bool PickBytecode(const void* container, size_t length, const void** bytecode, size_t* size);

    uint32_t Stage() const { return m_stage; }
    const void* Container() const { return m_copy; }
    size_t ContainerLength() const { return m_copyLength; }
    const void* Bytecode() const { return m_bytecode; }
    size_t BytecodeSize() const { return m_bytecodeSize; }
    BindingLayout* Layout() const { return m_layout; }
    uint8_t StageFlags() const { return m_flags; }
    uint8_t FlagCount() const { return m_flagCount; }
    // The root parameters: constant-buffer views, then the resource table, then the sampler table.
    const host::gpu::RootParameter* RootParameters() const { return m_parameters; }
    uint32_t RootParameterCount() const { return m_parameterCount; }
    uint32_t RootCbvCount() const { return m_cbvCount; }
    const ShaderTableBytes& TableBytes() const { return m_tables; }
    uint32_t LayoutHash() const { return m_layoutHash; }
    uint32_t ShaderId() const { return m_shaderId; }
    bool ReadsVertexInput() const;

    // A compute shader's pipeline for the root signature: its own map first, then the pipeline
    // cache (key: root signature hash + 31 x shader id); null when none can be had.
    host::gpu::PipelineState* GetComputePipeline(const RootSignatureRecord& rootSignature);

    // Vertex and compute shaders only (null otherwise).
    ShaderPipelineMap* PipelineMap() const { return m_pipelineMap; }
    ShaderHandle* Owner() const { return m_owner; }
    void SetOwner(ShaderHandle* owner) { m_owner = owner; }
    // The implementation's own address, with bit 0 set once it is registered for precompiling.
    uintptr_t PipelineTag() const { return m_pipelineTag; }
    void SetPipelineTag(uintptr_t tag) { m_pipelineTag = tag; }

private:
    bool BuildRootParameters();

    uint32_t m_stage;
    void* m_copy = nullptr;
    size_t m_copyLength = 0;
    ::Allocator* m_copyAllocator = nullptr;
    const void* m_bytecode = nullptr;
    size_t m_bytecodeSize = 0;
    uint8_t m_flags = 0;
    uint8_t m_flagCount = 0;
    BindingLayout* m_layout = nullptr;
    host::gpu::RootParameter* m_parameters = nullptr;  // the block: parameters, then ranges
    uint32_t m_parameterCount = 0;
    uint32_t m_cbvCount = 0;
    uint32_t m_blockBytes = 0;
    ::Allocator* m_blockAllocator = nullptr;
    ShaderTableBytes m_tables;
    uint32_t m_layoutHash = 0;
    uint32_t m_shaderId = 0;
    ShaderPipelineMap* m_pipelineMap = nullptr;
    ShaderHandle* m_owner = nullptr;
    uintptr_t m_pipelineTag = 0;
};
