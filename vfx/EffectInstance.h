#pragma once
// EffectInstance: one playing visual effect, shared by whoever holds a reference (the effect
// manager keeps it in its live list until it ends). So far it records what its holders set
// while its start is pending: flags, the followed entity, parameters, colour and float targets,
// groups switched off, the seed and the lifetime override. Main thread.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Matrix44.h"
#include "platform/core/RefCountedObject.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class SceneNode;

class EffectInstance : public RefCountedObject {
public:
    // Bits of the first flag word.
    static constexpr uint64_t kDetached = 1ull << 1;
    static constexpr uint64_t kFlag8 = 1ull << 3;
    static constexpr uint64_t kSurfaceEffect = 1ull << 6;
    // The same bit as seen by the entity's effects: the effect keeps its own colour.
    static constexpr uint64_t kOwnColour = 1ull << 6;
    static constexpr uint64_t kOwnPlacement = 1ull << 14;
    static constexpr uint64_t kMarkedAlternative = 1ull << 20;
    // The same bit as seen by a stop of all of an entity's effects: the effect survives it.
    static constexpr uint64_t kSurvivesStopAll = 1ull << 20;
    static constexpr uint64_t kStartPending = 1ull << 22;
    // Set on a pending instance that is to start as soon as its effect has loaded.
    static constexpr uint64_t kStartOnLoad = 1ull << 23;
    static constexpr uint64_t kHeldByClip = 1ull << 37;
    // Bit of the second flag word that clips may clear.
    static constexpr uint32_t kSecondKeep = 1;
    // Targets queued while the start is pending.
    static constexpr uint32_t kMaxQueuedTargets = 32;

    struct Parameter {
        uint32_t kind;
        uint32_t id;
        double vector[3];
        float values[3];
        uint32_t trailing;
    };
    // A target parameter of the effect resource: kind 0 is bound to a locator of the followed
    // entity; the name and an optional local transform come with it.
    struct TargetParameter {
        uint8_t kind = 0;
        int32_t locatorId = 0;
        char name[32] = {};
        bool hasLocal = false;
        Matrix44 local = Matrix44::Identity();
    };
    struct Target {
        uint32_t index;
        uint32_t kind;  // 1 colour, 3 float
        float value[4];
    };

    EffectInstance() = default;
    TORVALE_DECLARE_RUNTIME_TYPE();

    void Start(uint32_t argument);
    // Ends the effect (faded by the effect's own rules); a start still pending is cancelled.
    void Stop();
    bool IsPlaying() const { return m_started && !m_stopped; }
    bool IsStopped() const { return m_stopped; }

    // Group indices 0 to 14; others are ignored.
    void DisableGroups(const uint32_t* groups, uint32_t count);
    bool IsGroupDisabled(uint32_t group) const { return group < 15 && (m_disabledGroups & (1u << group)) != 0; }
    void SetRandomSeed(uint32_t seed) { m_seed = seed; }
    uint32_t GetRandomSeed() const { return m_seed; }
    void SetFollowEntity(uint32_t entity, uint32_t kind);
    uint32_t GetFollowedEntity() const { return m_followedEntity; }
    bool HasTargetSlots() const { return m_targetSlots; }
    void SetHasTargetSlots(bool has) { m_targetSlots = has; }
    void ReserveParameters(uint32_t count) { m_parameters.reserve(count); }
    void SetParameter(const Parameter& parameter) { m_parameters.push_back(parameter); }
    const std::vector<Parameter>& GetParameters() const { return m_parameters; }
    // False once 32 targets are queued.
    bool SetColourTarget(uint32_t index, const float rgba[4]);
    bool SetFloatTarget(uint32_t index, float value);
    const std::vector<Target>& GetTargets() const { return m_targets; }
    // Target parameters (declared by the effect resource when the instance is made).
    void AddTargetParameter(const TargetParameter& parameter);
    uint32_t GetTargetParameterCount() const { return static_cast<uint32_t>(m_targetParameters.size()); }
    const TargetParameter* GetTargetParameter(uint32_t index) const
    {
        return index < m_targetParameters.size() ? &m_targetParameters[index].parameter : nullptr;
    }
    // The instance's own replacement of a locator id (the id itself when none is set).
    void SetTargetRemap(int32_t from, int32_t to);
    int32_t RemapTargetId(int32_t id) const;
    // Hands the transform of target parameter `index` and the node it is relative to to the
    // effect runtime; an index past the count is ignored.
    void SetTargetTransform(uint32_t index, const Matrix44& transform, const SceneNode* node);
    bool GetTargetTransform(uint32_t index, Matrix44* transform, const SceneNode** node) const;
    // The skeleton pose the effect samples (not owned).
    void SetPose(const void* pose) { m_pose = pose; }
    const void* GetPose() const { return m_pose; }
    void SetLifetimeOverride(float seconds) { m_lifetime = seconds; }
    float GetLifetimeOverride() const { return m_lifetime; }
    // The effect is shown only while all four conditions (0 to 3) are set.
    void SetVisibilityFlag(uint32_t condition, bool value)
    {
        if (condition < 4) {
            m_visibility = value ? (m_visibility | (1u << condition)) : (m_visibility & ~(1u << condition));
        }
    }
    bool IsShown() const { return m_visibility == 0xf; }
    // Placement while the start is pending: the parent (sector) node and local translation, the
    // node rotation and a uniform scale.
    void SetAttachment(const WorldPosition& position) { m_attachment = position; }
    const WorldPosition& GetAttachment() const { return m_attachment; }
    void SetRotation(const float angles[3])
    {
        m_rotation = Vector3{angles[0], angles[1], angles[2]};
    }
    const Vector3& GetRotation() const { return m_rotation; }
    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    // Packed 8-bit RGBA for every colour parameter.
    void SetColor(uint32_t rgba) { m_colour = rgba; }
    uint32_t GetColor() const { return m_colour; }
    // Leaves the followed entity.
    void ClearFollowEntity() { m_followedEntity = 0; }
    void SetValues(uint32_t first, uint32_t second)
    {
        m_values[0] = first;
        m_values[1] = second;
    }

    uint64_t flags = 0;
    uint32_t secondFlags = kSecondKeep;
    // What the instance was made with: the model instances it samples (slots 0 to 3), the
    // caller's value and the request's extra byte.
    void* modelInstances[4] = {};
    float spawnValue = -1.0f;
    uint8_t spawnExtra = 0;

private:
    struct BoundTarget {
        TargetParameter parameter;
        Matrix44 transform = Matrix44::Identity();
        const SceneNode* node = nullptr;
        bool bound = false;
    };
    std::vector<Parameter> m_parameters;
    std::vector<BoundTarget> m_targetParameters;
    std::vector<std::pair<int32_t, int32_t>> m_targetRemap;
    const void* m_pose = nullptr;
    std::vector<Target> m_targets;
    uint32_t m_disabledGroups = 0;
    uint32_t m_seed = 0;
    uint32_t m_followedEntity = 0;
    uint32_t m_followKind = 0;
    uint32_t m_values[2] = {};
    uint32_t m_startArgument = 0;
    float m_lifetime = 0.0f;
    WorldPosition m_attachment;
    Vector3 m_rotation;
    float m_scale = 1.0f;
    uint32_t m_colour = 0xffffffffu;
    uint32_t m_visibility = 0xf;
    bool m_targetSlots = false;
    bool m_started = false;
    bool m_stopped = false;
};
