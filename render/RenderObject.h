#pragma once
// RenderObject: one drawable of the render scene (a model's instance, a light, a prop). Shared by
// whoever holds a reference (render items, shadow caster groups); freed at its last release.
// Headless: it keeps the state its holders set and draws nothing. Main thread, except that the
// renderer's visibility pass reads it.
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "platform/core/Vector3.h"

class SharedMaterialRecord;

class RenderObject : public RefCountedObject {
public:
    // Flag bit set while a shared material record is assigned.
    static constexpr uint32_t kFlagMaterialRecord = 0x40000000u;
    // Index byte of an object in no shadow caster group.
    static constexpr uint8_t kNoShadowGroup = 255;

    explicit RenderObject(uint32_t kind = 0) : m_kind(kind) {}
    ~RenderObject() override;

    uint32_t GetKind() const { return m_kind; }

    // Stores the sphere (and its radius squared) unless the radius and each centre coordinate are
    // unchanged within 1.1920929e-7.
    void SetBoundingSphere(const Vector3& centre, float radius);
    const Vector3& GetSphereCentre() const { return m_centre; }
    float GetSphereRadius() const { return m_radius; }
    float GetSphereRadiusSquared() const { return m_radiusSquared; }

    void SetOpacity(float opacity) { m_opacity = opacity; }
    float GetOpacity() const { return m_opacity; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    // Render flag `flag` (0 to 31) on or off.
    void SetRenderFlag(uint32_t flag, bool on);
    bool GetRenderFlag(uint32_t flag) const { return flag < 32 && ((m_renderFlags >> flag) & 1) != 0; }
    uint32_t GetRenderFlags() const { return m_renderFlags; }
    void SetRenderFlags(uint32_t flags) { m_renderFlags = flags; }
    // The one float parameter that an object's owner (a model-set node) drives.
    void SetParameter(float value) { m_parameter = value; }
    float GetParameter() const { return m_parameter; }

    uint32_t flags = 0;
    uint32_t ownerId = 0;
    uint8_t shadowGroupIndex = kNoShadowGroup;
    // Level of detail of the last submission (the fade component reads the smallest).
    uint32_t lodLevel = 0;
    // Views the object was last submitted for.
    uint32_t submittedViews = 0;
    // 1 while the owning entity has all of its state bits clear (set by the entity's side).
    uint8_t stateByte = 1;

    // The shared material record (a reference held), set through RenderModelComponent.
    SharedMaterialRecord* GetMaterialRecord() const { return m_material; }
    void SetMaterialRecord(SharedMaterialRecord* record);

private:
    uint32_t m_kind;
    Vector3 m_centre;
    float m_radius = 0.0f;
    float m_radiusSquared = 0.0f;
    float m_opacity = 1.0f;
    float m_parameter = 0.0f;
    uint32_t m_renderFlags = 0;
    SharedMaterialRecord* m_material = nullptr;
    bool m_visible = true;
};
