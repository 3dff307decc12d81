#pragma once
// BindingLayout: what one shader binds, shared by every shader with the same layout through the
// BindingLayoutCache. A 56-byte description (its first word non-zero when a vertex shader reads
// vertex input; its last 8 bytes begin with the count word) and one 32-bit slot word per bound
// slot, in the groups constant buffers, textures, samplers, unordered-access resources. A slot
// word's low byte is the register; its high 16 bits the slot's name id. Immutable once made;
// reference counted like every GPU object.
#include "gpu/object/GpuObject.h"

#include <cstdint>

// The count word: bits 0-3 constant buffers, 8-15 textures, 16-20 samplers, 21-25 the hull
// shader's control points (no slot group), 26-29 unordered-access resources.
struct BindingCounts {
    uint32_t constantBuffers = 0;
    uint32_t textures = 0;
    uint32_t samplers = 0;
    uint32_t controlPoints = 0;
    uint32_t unorderedAccess = 0;

    static BindingCounts FromWord(uint32_t word)
    {
        return {word & 0xF, (word >> 8) & 0xFF, (word >> 16) & 0x1F, (word >> 21) & 0x1F, (word >> 26) & 0xF};
    }
    uint32_t SlotWords() const { return constantBuffers + textures + samplers + unorderedAccess; }
};

// (lowest register, highest - lowest + 1) over the words' low bytes, packed low byte first;
// 0 for none.
uint16_t GetRegisterRange(const uint32_t* words, uint32_t count);

class BindingLayout : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr uint32_t kDescriptionBytes = 56;
    static constexpr uint32_t kCountWordOffset = 48;

    BindingLayout() : GpuObject(GpuObjectKind::kOther, 0) {}

    // Copies the description and its slot words (`slotWords` may be null without slots) and
    // computes the four register ranges; false when the words cannot be stored.
    bool Initialize(const void* description, const uint32_t* slotWords);
    void ReleaseContents() override;

    const uint8_t* Description() const { return m_description; }
    uint32_t VertexInputWord() const;
    uint32_t CountWord() const;
    BindingCounts Counts() const { return BindingCounts::FromWord(CountWord()); }
    uint32_t SlotWordCount() const { return m_slotWordCount; }
    const uint32_t* SlotWords() const { return m_slotWords; }
    uint16_t ConstantBufferRange() const { return m_ranges[0]; }
    uint16_t TextureRange() const { return m_ranges[1]; }
    uint16_t SamplerRange() const { return m_ranges[2]; }
    uint16_t UnorderedAccessRange() const { return m_ranges[3]; }

private:
    uint8_t m_description[kDescriptionBytes] = {};
    uint32_t m_slotWordCount = 0;
    uint16_t m_ranges[4] = {};
    uint32_t* m_slotWords = nullptr;
    ::Allocator* m_wordsAllocator = nullptr;
};
