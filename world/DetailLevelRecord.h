#pragma once
// DetailLevelRecord: the detail levels of one registered entity, owned by the detail-level
// system (StreamingLodSystem) and evaluated by it once a frame; the entity's components keep a
// counted reference and read the levels and flags. Made for an entity by the system (which also
// caches the entity's fade and model components), freed at its last release. The reference
// count is atomic; the levels are written by the system's frame job and read by the components'
// jobs after it.
#include <atomic>
#include <cstdint>

class Entity;

struct DetailLevelRecord {
    // Flag bits.
    static constexpr uint32_t kVisible = 0x1;
    static constexpr uint32_t kAlwaysVisible = 0x2;
    static constexpr uint32_t kForcedTaken = 0x4;
    static constexpr uint32_t kCharacterRules = 0x8;
    static constexpr uint32_t kModelsLoaded = 0x10;
    static constexpr uint32_t kEntityFlag200 = 0x20;
    static constexpr uint32_t kNearCamera = 0x40;
    static constexpr uint32_t kObjectRules = 0x100;

    Entity* entity = nullptr;
    void* fadeComponent = nullptr;
    void* modelComponent = nullptr;
    int8_t currentLevel = 0;
    int8_t secondaryLevel = 0;
    int8_t distanceLevel = 0;
    int8_t fadeLevel = 0;
    int8_t forcedLevel = -1;
    // Evaluations in a row that found the models loaded (counted up to four).
    uint8_t loadedEvaluations = 0;
    uint32_t flags = 0;

    void AddRef() { m_references.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record at its last release.
    void Release();
    uint32_t GetReferenceCount() const { return m_references.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> m_references{1};
};
