#pragma once
// SceneNode: a small transform node (local position, Euler rotation, uniform scale) linked into a
// hierarchy, with a cached world matrix. Every node is an entry of the SceneNodePool's fixed
// array; links are stored as signed node-index differences in the fourth lanes of the cached
// matrix rows (row 0 parent, row 1 previous sibling, row 2 next sibling, row 3 first child; 0 =
// none or self), so they hold wherever the array lies. Siblings form a ring.
//
// Code that moves a node writes its local values and marks it dirty; once per frame the pool
// recomputes the world matrices of dirty subtrees. Link changes take no lock: one thread at a
// time changes a tree, and never while the pool updates. The reference count is atomic; the last
// Release detaches the node, turns its children into roots and hands it to the deferred release
// queue, which destroys it a few ticks later.
#include <cstdint>

#include "platform/core/Matrix44.h"
#include "platform/jobs/DeferredReleasable.h"

class SceneNodePool;

class SceneNode final : public DeferredReleasable {
public:
    static constexpr uint8_t kFlagTranslationOnly = 1;

    SceneNode();
    ~SceneNode() override = default;

    TORVALE_DECLARE_RUNTIME_TYPE();

    SceneNode* GetParent() const { return At(Link(kRowParent)); }
    SceneNode* GetFirstChild() const { return At(Link(kRowFirstChild)); }
    SceneNode* GetNextSibling() const { return AtOrSelf(Link(kRowNext)); }
    SceneNode* GetPreviousSibling() const { return AtOrSelf(Link(kRowPrevious)); }
    uint32_t GetDepth() const { return m_flags >> 1; }
    bool IsTranslationOnly() const { return (m_flags & kFlagTranslationOnly) != 0; }
    uint8_t GetFlags() const { return m_flags; }
    void SetTranslationOnly(bool on) { m_flags = static_cast<uint8_t>((m_flags & ~kFlagTranslationOnly) | (on ? 1 : 0)); }

    // The cached world matrix; only its x, y and z lanes are matrix values.
    const Matrix44& GetCachedWorldMatrix() const { return m_world; }
    const float* GetPosition() const { return m_position; }
    const float* GetRotation() const { return m_rotation; }
    float GetScale() const { return m_scale; }

    // Write the local values and mark the node dirty, unless every component is within
    // 1.1920929e-7 of the stored one.
    void SetPosition(const float position[3]);
    void SetRotation(const float angles[3]);
    void SetLocalTransform(const float position[3], const float angles[3], float scale);
    // Writes the scale only; the caller marks the node dirty.
    void SetScale(float scale) { m_scale = scale; }

    // Leaves the parent's child ring; keeps its own children, cache and dirty state.
    void Detach();
    // Re-parents under `newParent` (not null) keeping the world transform composed from local
    // values; marks the node dirty.
    void SetParentKeepWorld(SceneNode* newParent);
    // Local matrix of the node times those of its ancestors to the root (from local values).
    void GetWorldMatrix(Matrix44* out) const;
    // Recomputes the cached matrices of the ancestors, root first, then the node's own.
    void UpdateWorldMatrixChain();
    // Translation of this node minus that of `other`, both composed up to their lowest common
    // ancestor.
    void GetOffsetFrom(float out[3], const SceneNode* other) const;
    void GetLocalMatrix(Matrix44* out) const;

    // The cache rules: a root keeps its matrix; a full node is local x parent's cached matrix;
    // a translation-only node takes the parent's basis and the parent's translation plus its
    // own position. UpdateWorldMatrix also refreshes the depth.
    void UpdateWorldMatrix();
    void RecomputeWorldMatrix();

    // Deferred release: the queue calls these once the last reference is gone.
    void DestroyReleased() override;
    DeferredReleasable* GetReleaseNext() const override;
    void SetReleaseNext(DeferredReleasable* next) override;

protected:
    void OnFinalRelease() override;
    // Called by the last Release: the node waits in the deferred release queue.
    void Destroy() override;

private:
    friend class SceneNodePool;
    friend void AttachSceneNode(SceneNode* parent, SceneNode* child);

    enum : int {
        kRowParent = 0,
        kRowPrevious = 1,
        kRowNext = 2,
        kRowFirstChild = 3,
    };

    int32_t Link(int row) const;
    void SetLink(int row, int32_t value);
    void SetLinkTo(int row, const SceneNode* target) { SetLink(row, target == nullptr ? 0 : static_cast<int32_t>(target - this)); }
    SceneNode* At(int32_t offset) const { return offset == 0 ? nullptr : const_cast<SceneNode*>(this + offset); }
    SceneNode* AtOrSelf(int32_t offset) const { return const_cast<SceneNode*>(this + offset); }
    void SetDepth(uint32_t depth) { m_flags = static_cast<uint8_t>((m_flags & kFlagTranslationOnly) | ((depth & 127) << 1)); }
    void MarkDirty();

    Matrix44 m_world;
    uint8_t m_flags = 0;
    float m_position[3] = {0, 0, 0};
    float m_rotation[3] = {0, 0, 0};
    float m_scale = 1.0f;
};

static_assert(sizeof(SceneNode) == 112, "a scene node is one 112-byte pool entry");

// Links `child` as the last child of `parent` (detaching it first), sets its depth and marks it
// dirty. A null child is ignored; the depths of the child's descendants follow at the next update.
void AttachSceneNode(SceneNode* parent, SceneNode* child);
