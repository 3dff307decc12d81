#pragma once
// EffectFileResource: a loaded ".tec" effect file. Its load hook parses the read bytes into the
// EffectData it owns (failing the load with 0x9608000d); unloading releases the data. Shader
// binders hold a reference to the resource, so the data outlives every binder built on it.
#include "data/resource/Resource.h"
#include "render/commands/EffectData.h"

class EffectFileResource final : public Resource {
public:
    static constexpr Result kResultEffectBad = static_cast<Result>(0x9608000D);

    TORVALE_DECLARE_RUNTIME_TYPE();

    ~EffectFileResource() override;
    // The factory of the resource kind (registered by the renderer).
    static Resource* Create(void* bound, void* userData);

    Result OnDataLoaded() override;
    void Unload() override;
    uint64_t GetMemorySize() override;

    const EffectData& Effect() const { return m_effect; }
    // Tests and tools fill the data directly.
    EffectData& MutableEffect() { return m_effect; }

private:
    EffectData m_effect;
};
