#pragma once
// VegetationVolume: a box in which the renderer's vegetation reacts (bends away, thins out),
// following a scene node. Its sub-kind (0 to 3) picks which of the renderer's four volume
// lists it joins; its value is 0.2 until its owner sets one. Reference-counted; main thread,
// the lists under their own lock.
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "platform/core/Vector3.h"

class SceneNode;

class VegetationVolume : public RefCountedObject {
public:
    static constexpr uint32_t kSubKindCount = 4;
    static constexpr float kDefaultValue = 0.2f;
    // Not in a list.
    static constexpr int32_t kUnlisted = -1;

    // A new volume (one reference for the caller), or null for a sub-kind above 3.
    static VegetationVolume* Create(uint8_t subKind);

    // Changes the bounds unless every coordinate moved by at most 1.1920929e-7.
    void SetBounds(const Vector3& min, const Vector3& max);
    const Vector3& GetMin() const { return m_min; }
    const Vector3& GetMax() const { return m_max; }
    uint32_t GetBoundsChanges() const { return m_boundsChanges; }
    // The scene node it follows (not owned).
    void SetNode(SceneNode* node) { m_node = node; }
    SceneNode* GetNode() const { return m_node; }
    uint8_t GetSubKind() const { return m_subKind; }
    float value = kDefaultValue;
    // The place in its list (kUnlisted while in none), kept by VegetationVolumeList.
    int32_t listIndex = kUnlisted;

private:
    explicit VegetationVolume(uint8_t subKind) : m_subKind(subKind) {}

    uint8_t m_subKind;
    SceneNode* m_node = nullptr;
    Vector3 m_min;
    Vector3 m_max;
    uint32_t m_boundsChanges = 0;
};
