#pragma once
// ModelSetComponent (type 56): so far the model set's node objects by record id, and its
// variant group as scene changes see it: the value of each variant index, the variant shown, the
// changes under way and up to eight listeners told (index, value) when a change completes; and
// the model set's kind (25: special). The model subsystem fills in the model set. Main thread.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "entity/core/Component.h"

class ModelSetNode;
struct ModelSetSkeleton;

class ModelSetListener {
public:
    virtual void OnVariantChanged(int32_t index, int32_t value) = 0;

protected:
    ~ModelSetListener() = default;
};

class ModelSetComponent final : public TypedComponent<ModelSetComponent> {
public:
    static constexpr uint32_t kMaxListeners = 8;
    static constexpr uint32_t kSpecialKind = 25;
    // Flag of the root model instance that follows the character's battle state.
    static constexpr uint32_t kRootFlagInBattle = 0x200;
    // The flag word of the model set's root model instance.
    uint32_t rootModelFlags = 0;

    // The variant index of a value; -1 when no variant has it.
    int32_t FindVariantIndex(int32_t value) const
    {
        for (size_t i = 0; i < variantValues.size(); ++i) {
            if (variantValues[i] == value) {
                return int32_t(i);
            }
        }
        return -1;
    }
    // The value of a variant index; 0 outside the group.
    int32_t GetVariantValue(int32_t index) const
    {
        return index >= 0 && size_t(index) < variantValues.size() ? variantValues[size_t(index)] : 0;
    }
    int32_t GetCurrentValue() const { return GetVariantValue(currentIndex); }
    // Starts a blend to the variant; it completes with CompleteChange.
    void StartVariantChange(int32_t index, float blend)
    {
        pendingIndex = index;
        lastBlend = blend;
        ++pendingChanges;
    }
    // Shows the variant at once.
    void ApplyVariant(int32_t index) { currentIndex = index; }
    // Switches the model set to the variant of that id at once; false (nothing changes) when
    // no variant has it.
    bool SwitchVariant(int32_t variantId)
    {
        const int32_t index = FindVariantIndex(variantId);
        if (index < 0) {
            return false;
        }
        ApplyVariant(index);
        return true;
    }
    // The change under way has completed: the listeners hear its index and value.
    void CompleteChange()
    {
        if (pendingChanges == 0) {
            return;
        }
        --pendingChanges;
        currentIndex = pendingIndex;
        const std::vector<ModelSetListener*> listeners = m_listeners;
        for (ModelSetListener* listener : listeners) {
            listener->OnVariantChanged(currentIndex, GetCurrentValue());
        }
    }
    // False when eight listen already.
    bool AddListener(ModelSetListener* listener)
    {
        if (m_listeners.size() >= kMaxListeners) {
            return false;
        }
        m_listeners.push_back(listener);
        return true;
    }
    void RemoveListener(ModelSetListener* listener)
    {
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (m_listeners[i] == listener) {
                m_listeners.erase(m_listeners.begin() + std::ptrdiff_t(i));
                return;
            }
        }
    }
    uint32_t GetListenerCount() const { return uint32_t(m_listeners.size()); }

    // The node objects of the built model set by record id (keyed by the 64-bit FNV-1a hash of
    // the id's four bytes); null for an id without one.
    void AddNode(int32_t id, ModelSetNode* node) { m_nodes[NodeKey(id)] = node; }
    ModelSetNode* FindNode(int32_t id) const
    {
        const auto found = m_nodes.find(NodeKey(id));
        return found != m_nodes.end() ? found->second : nullptr;
    }
    void ClearNodes() { m_nodes.clear(); }
    static uint64_t NodeKey(int32_t id)
    {
        uint64_t hash = 14695981039346656037ull;
        const auto bits = static_cast<uint32_t>(id);
        for (uint32_t i = 0; i < 4; ++i) {
            hash = (hash ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
        return hash;
    }

    uint32_t kind = 0;
    // The model set's own skeleton, when its file has one: made and destroyed by the model-set
    // build; advanced and applied by the manager's two skeleton steps.
    ModelSetSkeleton* skeleton = nullptr;
    std::vector<int32_t> variantValues;
    int32_t currentIndex = -1;
    int32_t pendingIndex = -1;
    uint32_t pendingChanges = 0;
    float lastBlend = 0.0f;

private:
    std::vector<ModelSetListener*> m_listeners;
    std::unordered_map<uint64_t, ModelSetNode*> m_nodes;
};
