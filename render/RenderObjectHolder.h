#pragma once
// RenderObjectHolder: one render object an entity keeps besides its models (an object built from
// a resource, a character's point or direction light, an object a model-set node makes), taken
// from one of the graphics parameter manager's three holder pools and given back to it. It is a
// render item, so the entity's fade component can hold it, and it sits in its owner's holder
// list through a link of its own. It may own a scene node (one reference) that its owner hangs
// under another node. Main thread.
#include <cstdint>

#include "platform/core/Vector3.h"
#include "render/RenderItem.h"

class SceneNode;

class RenderObjectHolder final : public RenderItem {
public:
    // The pool a holder comes from, by its block size: the three render-object holder pools,
    // the render-node item pool and the rope pool.
    enum class Pool : uint32_t { kResource = 120, kScene = 96, kLight = 32, kNodeItem = 48, kRope = 160 };

    // Kinds of the render objects the set-ups make.
    static constexpr uint32_t kResourceObjectKind = 31;
    static constexpr uint32_t kPointLightKind = 32;
    static constexpr uint32_t kDirectionLightKind = 33;
    static constexpr uint32_t kNodeItemKind = 34;
    static constexpr uint32_t kSplineRopeKind = 35;
    // Bits of `holderFlags`: the holder hangs on its entity's node because no node was given.
    static constexpr uint32_t kOnEntityNode = 1u << 2;
    // The render object's state bit that the timeline pass copies into `stateCopy`.
    static constexpr uint32_t kObjectStateBit = 0x80000u;

    explicit RenderObjectHolder(Pool pool) : m_pool(pool) {}
    // Releases the render object and the own scene node.
    ~RenderObjectHolder() override;

    Pool GetPool() const { return m_pool; }
    // The holder's own scene node, or null; SetOwnNode takes over the caller's reference and
    // releases the node held before.
    SceneNode* GetOwnNode() const { return m_ownNode; }
    void SetOwnNode(SceneNode* node);
    // A rope's second own node (the same rules).
    SceneNode* GetOwnNodeB() const { return m_ownNodeB; }
    void SetOwnNodeB(SceneNode* node);
    // Hangs the own node under `parent` (nothing without either).
    void AttachUnder(SceneNode* parent);

    // Parameter 0 of the render object (the value an event timeline's curve writes).
    void SetCurveValue(float value);

    // The owner's list link.
    RenderObjectHolder* holderNext = nullptr;
    RenderObjectHolder* holderPrev = nullptr;
    const void* holderList = nullptr;
    uint32_t holderFlags = 0;
    uint8_t subKind = 0;
    // Copy of the render object's kObjectStateBit (0 or 1).
    uint8_t stateCopy = 0;
    // Light holders: placed at `point` or turned to `direction`; shown and lit by their owner.
    Vector3 point;
    Vector3 direction;
    bool shown = false;
    bool lit = false;
    // Ropes: the style data and the three parameters of the spline-rope object.
    const void* ropeData = nullptr;
    float ropeParameters[3] = {};

private:
    Pool m_pool;
    SceneNode* m_ownNode = nullptr;
    SceneNode* m_ownNodeB = nullptr;
};

// An owner's list of holders, in the order they were added. Holds no references.
class RenderObjectHolderList {
public:
    RenderObjectHolder* First() const { return m_first; }
    bool IsEmpty() const { return m_first == nullptr; }
    uint32_t Size() const { return m_size; }
    void Append(RenderObjectHolder* holder);
    // Nothing for a holder that is not linked here.
    void Remove(RenderObjectHolder* holder);
    // Unlinks and answers the first holder; null when empty.
    RenderObjectHolder* PopFront();
    template <class F>
    void ForEach(F&& f) const
    {
        for (RenderObjectHolder* holder = m_first; holder != nullptr;) {
            RenderObjectHolder* next = holder->holderNext;
            f(holder);
            holder = next;
        }
    }

private:
    RenderObjectHolder* m_first = nullptr;
    RenderObjectHolder* m_last = nullptr;
    uint32_t m_size = 0;
};
