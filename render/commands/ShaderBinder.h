#pragma once
// ShaderBinder: how a render pass uses one pipeline of a loaded effect file. It holds the
// pipeline's current option variant (a mixed-radix number over the pipeline's option moduli)
// and binds a pass of that variant into a GpuCommandList's state: stage objects, stage mask,
// render-state words, blend descriptors and the blend-factor mask; the next draw or dispatch
// captures them. Made by the pass once its effect has loaded and kept for the pass's life; holds
// one reference to the effect resource. Bind may run on several threads at once (it writes
// nothing of the binder); SetOption only on the owning pass's thread while nobody binds.
#include "platform/core/RefCountedObject.h"

#include <cstdint>

class Allocator;
class EffectFileResource;
class GpuCommandList;
struct EffectData;
struct EffectPipelineRecord;

class ShaderBinder final : public RefCountedObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    // A binder of pipeline `pipelineIndex` (variant 0), or null when the resource is null, has
    // not finished loading, holds no pipeline of that index or memory is short.
    static ShaderBinder* Create(EffectFileResource* resource, uint32_t pipelineIndex);

    // Sets option `option` to `value` (0 when too large for it); answers the previous value, or 0
    // for an option past the pipeline's.
    uint32_t SetOption(uint32_t option, uint32_t value);
    uint32_t GetOption(uint32_t option) const;
    uint32_t Variant() const { return m_variant; }
    // True when `pass` exists and its render state is not empty.
    bool HasPass(uint32_t pass) const;
    // Binds `pass` of the current variant into the list's state (nothing for a missing pass).
    void Bind(GpuCommandList& list, uint32_t pass) const;

    uint32_t PipelineIndex() const { return m_pipelineIndex; }
    EffectFileResource* Resource() const { return m_resource; }

protected:
    void OnFinalRelease() override;
    void Destroy() override;

private:
    ShaderBinder() = default;
    const EffectData& Effect() const;
    const EffectPipelineRecord& Pipeline() const;

    EffectFileResource* m_resource = nullptr;
    uint32_t m_variant = 0;
    uint32_t m_optionCount = 0;
    const uint32_t* m_moduli = nullptr;
    uint32_t m_pipelineIndex = 0;
    Allocator* m_allocator = nullptr;
};

// Writes the effect's static samplers into the list's sampler slots (top bit cleared); ids past
// the sampler table (a full name table) are skipped. Passes call it right before Bind.
void BindStaticSamplers(GpuCommandList& list, const EffectData& effect);

// Binds `pass` of option variant `variant` of a pipeline; the work of ShaderBinder::Bind and
// GpuCommandList::BindEffectPipeline. Every index taken from the file is checked: one out of
// range binds a null stage.
void BindEffectPass(GpuCommandList& list, const EffectData& effect, const EffectPipelineRecord& pipeline,
                    uint32_t variant, uint32_t pass);
