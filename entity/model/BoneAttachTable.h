#pragma once
// BoneAttachTable: the attach points that a model node or a kind-1007 node makes on its bones.
// Children name a bone by its attach name; the first request for a bone makes a scene node
// under the node's own attach node, and every later request for a name of the same bone index
// (unknown names share index -1) answers that scene node. Each entry's scene node follows its
// bone's model-space transform when asked and on every refresh. The entries live in storage the
// model-set build hands over (one per distinct attach name the model set counted); once it is
// full a further bone gets the node's own attach node. Owned by its node; used on the node's
// thread.
#include <cstdint>

class SceneNode;
class SkeletonAnimationPlayer;

class BoneAttachTable {
public:
    struct Entry {
        SceneNode* sceneNode = nullptr;
        int32_t bone = -1;
    };

    BoneAttachTable(Entry* storage, uint32_t capacity) : m_entries(storage), m_capacity(storage != nullptr ? capacity : 0) {}
    ~BoneAttachTable();
    BoneAttachTable(const BoneAttachTable&) = delete;
    BoneAttachTable& operator=(const BoneAttachTable&) = delete;

    // The scene node of the bone that `name` resolves to through `player`, made under `base`
    // when new (`created` says so); `base` itself when the table is full or cannot make a node.
    SceneNode* Find(const char* name, const SkeletonAnimationPlayer& player, SceneNode* base, bool* created);
    // Every entry's scene node takes its bone's current transform.
    void Refresh(const SkeletonAnimationPlayer& player);
    // Whether the bone has an entry (SetBoneTransform hands such bones to the skeleton).
    bool HasBone(int32_t bone) const;
    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    const Entry& GetEntry(uint32_t i) const { return m_entries[i]; }

private:
    static void Follow(SceneNode* node, int32_t bone, const SkeletonAnimationPlayer& player);

    Entry* m_entries;
    uint32_t m_capacity;
    uint32_t m_count = 0;
};
