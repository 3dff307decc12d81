#include "render/commands/ShaderBinder.h"

#include "gpu/commands/GpuCommandList.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "render/commands/EffectFileResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(ShaderBinder, RefCountedObject);

ShaderBinder* ShaderBinder::Create(EffectFileResource* resource, uint32_t pipelineIndex)
{
    if (resource == nullptr || resource->GetLoadState() != Resource::kLoadFinished)
        return nullptr;
    const EffectData& effect = resource->Effect();
    const EffectPipelineRecord* pipeline = effect.Pipeline(pipelineIndex);
    if (pipeline == nullptr)
        return nullptr;
    Allocator* allocator = GetMemoryManager() != nullptr ? MemoryManager::GetThreadDeviceAllocator() : nullptr;
    ShaderBinder* binder = nullptr;
    if (allocator != nullptr) {
        void* storage = AllocateMemory(sizeof(ShaderBinder), allocator, alignof(ShaderBinder));
        binder = storage != nullptr ? new (storage) ShaderBinder() : nullptr;
    } else {
        binder = new (std::nothrow) ShaderBinder();
    }
    if (binder == nullptr)
        return nullptr;
    binder->m_allocator = allocator;
    resource->AddRef();
    binder->m_resource = resource;
    binder->m_pipelineIndex = pipelineIndex;
    binder->m_optionCount = pipeline->optionCount;
    binder->m_moduli = effect.indexPool + pipeline->optionTable;
    return binder;
}

void ShaderBinder::OnFinalRelease()
{
    if (m_resource != nullptr) {
        m_resource->Release();
        m_resource = nullptr;
    }
}

void ShaderBinder::Destroy()
{
    Allocator* allocator = m_allocator;
    if (allocator == nullptr) {
        delete this;
        return;
    }
    this->~ShaderBinder();
    FreeMemory(this, sizeof(ShaderBinder), allocator);
}

const EffectData& ShaderBinder::Effect() const
{
    return m_resource->Effect();
}

const EffectPipelineRecord& ShaderBinder::Pipeline() const
{
    return *Effect().Pipeline(m_pipelineIndex);
}

uint32_t ShaderBinder::SetOption(uint32_t option, uint32_t value)
{
    if (option >= m_optionCount)
        return 0;
    // Moduli are never 0: the parser refuses such pipelines.
    const uint32_t c = m_moduli[option];
    const uint32_t d = option + 1 < m_optionCount ? m_moduli[option + 1] : 1;
    const uint32_t previous = (m_variant % c) / d;
    const uint64_t scaled = uint64_t{value} * d;
    m_variant = m_variant - m_variant % c + m_variant % d + (scaled < c ? static_cast<uint32_t>(scaled) : 0);
    return previous;
}

uint32_t ShaderBinder::GetOption(uint32_t option) const
{
    if (option >= m_optionCount)
        return 0;
    const uint32_t d = option + 1 < m_optionCount ? m_moduli[option + 1] : 1;
    return (m_variant % m_moduli[option]) / d;
}

bool ShaderBinder::HasPass(uint32_t pass) const
{
    const EffectPipelineRecord& pipeline = Pipeline();
    if (pass >= pipeline.passCount)
        return false;
    return Effect().renderStates[pipeline.firstRenderState + pass].flags != 0;
}

void ShaderBinder::Bind(GpuCommandList& list, uint32_t pass) const
{
    // The variant's records are found afresh at every bind: binds on several threads then
    // share nothing they write.
    BindEffectPass(list, Effect(), Pipeline(), m_variant, pass);
}
