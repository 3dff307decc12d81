#pragma once
// ShaderHandle: the shader object the device's create functions hand out: a GpuObject that owns
// one GpuShader implementation, with the size of the state-data stage block a draw with this
// shader writes and a per-draw constant index. Made on loader threads; reference counted.
#include "gpu/object/GpuObject.h"

#include <cstddef>
#include <cstdint>

class BindingLayout;
class GpuShader;

class ShaderHandle : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    explicit ShaderHandle(uint8_t usage) : GpuObject(GpuObjectKind::kOther, usage) {}

    // Initialise the handle for a stage from a bytecode container and a binding layout (the
    // binding summary; null for none); false when the shader cannot be made, its contents then
    // released (the caller releases the handle).
    bool InitVertex(const void* bytecode, size_t length, BindingLayout* layout);
    bool InitPixel(const void* bytecode, size_t length, BindingLayout* layout);
    bool InitCompute(const void* bytecode, size_t length, BindingLayout* layout);
    // Any stage (the effect loader's geometry, hull and domain shaders too).
    bool InitStage(uint32_t stage, const void* bytecode, size_t length, BindingLayout* layout);

    void ReleaseContents() override;

    GpuShader* Implementation() const { return m_implementation; }
    uint32_t StageDataSize() const { return m_stageDataSize; }
    uint32_t PerDrawConstantIndex() const { return m_perDrawConstantIndex; }

    // 24 per shader-resource view + 16 per constant buffer + 4 per sampler rounded up to 8.
    static uint32_t StageDataSizeOf(uint32_t countWord);

private:
    GpuShader* m_implementation = nullptr;
    uint32_t m_stageDataSize = 0;
    uint32_t m_perDrawConstantIndex = 0;
};

// A new handle for `stage` (one reference, listed), or null when the shader cannot be made.
ShaderHandle* CreateShaderHandle(uint32_t stage, const void* bytecode, size_t length, BindingLayout* layout,
                                 uint8_t usage = 0);
