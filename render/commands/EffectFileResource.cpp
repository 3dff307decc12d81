#include "render/commands/EffectFileResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(EffectFileResource, Resource);

EffectFileResource::~EffectFileResource()
{
    m_effect.Release();
}

Result EffectFileResource::OnDataLoaded()
{
    m_effect.Release();
    if (!ParseEffectFile(m_effect, GetData(), GetDataSize()))
        return ReportResult("", nullptr, kResultEffectBad, 2);
    return 0;
}

void EffectFileResource::Unload()
{
    m_effect.Release();
}

uint64_t EffectFileResource::GetMemorySize()
{
    return sizeof(*this) + m_effect.dataSize;
}

Resource* EffectFileResource::Create(void*, void*)
{
    return new (std::nothrow) EffectFileResource();
}
