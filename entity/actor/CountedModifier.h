#pragma once
// CountedModifier: base of the small modifier objects that character components, the player
// controller, hit processing and positional sound keep. Each carries a flag word; a counting
// modifier also counts calls and, from its threshold on, adds its amount to one accumulator of
// its owner's movement block. Owned by whoever made it; main thread.
#include <cstdint>

// The accumulators a counting modifier adds to: the owner's movement block.
class ModifierAccumulatorOwner {
public:
    static constexpr uint32_t kFirstAccumulatorHeld = 0x80;  // in the block flags: index 0 is skipped

    // The accumulator at `index`, or null when the block has no such accumulator.
    virtual float* GetModifierAccumulator(uint32_t index) = 0;
    virtual uint32_t GetModifierBlockFlags() const = 0;

protected:
    ~ModifierAccumulatorOwner() = default;
};

class CountedModifier {
public:
    static constexpr uint32_t kFlagStopped = 1u << 0;
    static constexpr uint32_t kFlagForced = 1u << 1;
    static constexpr uint32_t kFlagDone = 1u << 2;

    CountedModifier() = default;
    explicit CountedModifier(ModifierAccumulatorOwner* owner) : m_owner(owner) {}
    virtual ~CountedModifier() = default;

    virtual void Empty() {}
    // Number of counts before the modifier applies.
    virtual uint32_t GetThreshold() const { return 0; }
    virtual float GetAmount() const { return 0.0f; }
    // Sets the stopped bit, and the forced bit when `force`; returns the new flag word.
    virtual uint32_t Stop(bool force);
    virtual void MarkDone();
    // Which accumulator of the owner's movement block the amount goes to.
    virtual uint32_t GetTargetIndex() const = 0;

    // Counts one call; from the threshold on, adds the amount to the owner's accumulator.
    void OnCount();

    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetCount() const { return m_count; }
    ModifierAccumulatorOwner* GetOwner() const { return m_owner; }
    void SetOwner(ModifierAccumulatorOwner* owner) { m_owner = owner; }

protected:
    uint32_t m_flags = 0;
    uint32_t m_count = 0;
    ModifierAccumulatorOwner* m_owner = nullptr;
};
