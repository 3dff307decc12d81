#pragma once
// InputLayout: one shared vertex stream description (1 to 32 packed elements), a GPU object made
// and shared by the InputLayoutCache. For each shader input signature it has been paired with it
// keeps the native input elements the pipeline needs; inputs the shader reads and the layout
// lacks come from the default stream at input slot 31 (zeros or ones, integer at offset 0 or 16,
// float at offset 32 or 48).
#include "gpu/input/VertexElement.h"
#include "gpu/object/GpuObject.h"
#include "host/gpu/GpuTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace host {
class CriticalSection;
}

// What the pipeline creation reads of a shader's input signature.
struct ShaderInputSignature {
    uint32_t usedSemanticMask = 0;
    uint64_t componentTypes = 0;   // 2 bits per semantic id: 0 none, 1 uint, 2 sint, 3 float
    uint64_t componentCounts = 0;  // 2 bits per semantic id: count - 1
    uint32_t alternativeDefaultMask = 0;
};

struct InputElementArray {
    uint64_t hash = 0;
    std::vector<host::gpu::InputElementDesc> elements;
    uint32_t Count() const { return static_cast<uint32_t>(elements.size()); }
};

class InputLayout : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr uint32_t kMaxElements = 32;
    static constexpr uint32_t kDefaultSlot = 31;

    InputLayout(const VertexElement* elements, uint32_t count, host::CriticalSection* buildLock);

    // The native elements for the signature (built once, then cached); null when they cannot be
    // built (32 or more elements, or a semantic the table does not name).
    const InputElementArray* GetInputElements(const ShaderInputSignature& signature);
    void ReleaseContents() override;

    const std::vector<VertexElement>& Elements() const { return m_elements; }
    uint8_t HighestSlot() const { return m_highestSlot; }
    uint32_t SlotMask() const { return m_slotMask; }
    uint32_t SemanticMask() const { return m_semanticMask; }

private:
    using SignatureKey = std::array<uint8_t, 24>;

    std::vector<VertexElement> m_elements;
    uint8_t m_highestSlot = 0;
    uint32_t m_slotMask = 0;
    uint32_t m_semanticMask = 0;
    host::CriticalSection* m_buildLock;
    std::map<SignatureKey, InputElementArray> m_bindings;
};
