#include "gpu/pipeline/ShaderHandle.h"

#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/PipelineCache.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(ShaderHandle, GpuObject);

uint32_t ShaderHandle::StageDataSizeOf(uint32_t countWord)
{
    const BindingCounts counts = BindingCounts::FromWord(countWord);
    return 24 * counts.textures + 16 * counts.constantBuffers + ((4 * counts.samplers + 7) & ~7u);
}

bool ShaderHandle::InitVertex(const void* bytecode, size_t length, BindingLayout* layout)
{
    return InitStage(kShaderStageVertex, bytecode, length, layout);
}

bool ShaderHandle::InitPixel(const void* bytecode, size_t length, BindingLayout* layout)
{
    return InitStage(kShaderStagePixel, bytecode, length, layout);
}

bool ShaderHandle::InitCompute(const void* bytecode, size_t length, BindingLayout* layout)
{
    return InitStage(kShaderStageCompute, bytecode, length, layout);
}

bool ShaderHandle::InitStage(uint32_t stage, const void* bytecode, size_t length, BindingLayout* layout)
{
    m_stageDataSize = layout != nullptr ? StageDataSizeOf(layout->CountWord()) : 0;
    m_implementation = new (std::nothrow) GpuShader(stage);
    const bool needsMap = stage == kShaderStageVertex || stage == kShaderStageCompute;
    bool ok = m_implementation != nullptr && (!needsMap || m_implementation->PipelineMap() != nullptr);
    if (ok) {
        m_implementation->SetOwner(this);
        ok = m_implementation->Initialize(stage, bytecode, length, layout);
    }
    if (ok && needsMap) {
        // Registration with a precompile file comes with that file; the tag marks the shader as
        // known to the cache whenever the cache exists.
        uintptr_t tag = reinterpret_cast<uintptr_t>(m_implementation);
        if (PipelineCache::Instance().IsInitialized())
            tag |= 1;
        m_implementation->SetPipelineTag(tag);
    }
    ok = ok && m_implementation->GetBytecode();
    if (!ok)
        ReleaseContents();
    return ok;
}

void ShaderHandle::ReleaseContents()
{
    if (m_implementation != nullptr) {
        m_implementation->Release();
        delete m_implementation;
        m_implementation = nullptr;
    }
    GpuObject::ReleaseContents();
}

ShaderHandle* CreateShaderHandle(uint32_t stage, const void* bytecode, size_t length, BindingLayout* layout,
                                 uint8_t usage)
{
    ShaderHandle* handle = NewGpuObject<ShaderHandle>(usage);
    if (handle == nullptr)
        return nullptr;
    if (!handle->InitStage(stage, bytecode, length, layout)) {
        handle->Release();
        return nullptr;
    }
    GpuObject::AddToLiveList(handle);
    return handle;
}
