#pragma once
// BattleActionRequest: what a character is asked to do next in battle: a battle action row of
// data table 16 with its variant, a counted reference to the target object, parameter words,
// flags and position data. A plain value that owns one reference to its target: copies add a
// reference, assignment takes the new target before it releases the old, destruction releases.
// Not thread-safe; the target's counting is.
#include <cstdint>

class RefCountedObject;

struct BattleActionRequest {
    static constexpr uint32_t kParameterCount = 12;

    BattleActionRequest() = default;
    BattleActionRequest(const BattleActionRequest& other);
    BattleActionRequest& operator=(const BattleActionRequest& other);
    ~BattleActionRequest();

    // Copies every field of `other`, adding a reference to its target and releasing ours.
    void Assign(const BattleActionRequest& other);
    // Holds `target` (a reference is added) in place of the current one (released).
    void SetTarget(RefCountedObject* target);
    RefCountedObject* GetTarget() const { return m_target; }
    // Releases the target and zeroes every field.
    void Clear();

    uint32_t actionRowId = 0;
    uint32_t variantId = 0;
    uint64_t word = 0;
    uint32_t parameters[kParameterCount] = {};
    uint32_t flags = 0;
    uint8_t flagByte = 0;
    uint32_t positionData[4] = {};
    float lastValue = 0.0f;

private:
    RefCountedObject* m_target = nullptr;
};
