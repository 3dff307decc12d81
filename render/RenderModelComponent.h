#pragma once
// RenderModelComponent: the render side of one model of an entity: its model instance, its
// render object, its scene node, its load state and owner id. Reference counted; made from the
// graphics parameter manager's model pool and given back to it by the last release, which
// shuts the model down and releases its instance and render object. It is the render item the
// entity's fade component holds. Main thread.
#include <atomic>
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "render/RenderItem.h"

class ModelInstance;
class ModelResource;
class RenderModelPool;
class SceneNode;
class SharedMaterialRecord;

class RenderModelComponent : public RefCountedObject, public RenderItem {
public:
    // Load-state bits: both set = complete.
    static constexpr uint32_t kLoadComplete = 0x3;

    RenderModelComponent() = default;
    ~RenderModelComponent() override;

    // Set up from a model resource: a model instance of it and a render object of `kind`, under
    // the parent node; false (nothing kept) when the resource is missing or the object cannot
    // be made.
    bool SetUp(uint8_t subKind, const ModelResource* resource, SceneNode* parent, uint32_t kind = 1);
    // Set up as a render object of a kind (a light, a prop) without a model resource.
    bool SetUpKind(uint8_t subKind, uint32_t kind, SceneNode* parent);

    // Assigns the shared material record: nothing for null; otherwise a reference is taken, the
    // one held before released, bit 0x40000000 of the render object's flags set and the render
    // object marked in the render scene's dirty set.
    void SetMaterialRecord(SharedMaterialRecord* record);
    SharedMaterialRecord* GetMaterialRecord() const { return m_material; }

    void SetHiddenByState(bool hidden);
    // The visible bit of the model, pushed to its instance's render object.
    void SetVisible(bool visible);
    // Hide reasons 0 to 31 that the model's owners set and clear independently.
    void SetHideReason(uint32_t reason, bool on)
    {
        if (reason < 32) {
            hideReasons = on ? (hideReasons | (1u << reason)) : (hideReasons & ~(1u << reason));
        }
    }
    uint32_t hideReasons = 0;
    bool IsHiddenByState() const { return m_hiddenByState; }
    // Moves the render object to the node's current transform.
    void UpdateTransform();
    uint32_t GetTransformUpdates() const { return m_transformUpdates; }
    bool IsLoadComplete() const { return (loadState & kLoadComplete) == kLoadComplete; }

    ModelInstance* GetInstance() const { return m_instance; }
    const ModelResource* GetResource() const { return m_resource; }
    SceneNode* GetSceneNode() const { return m_node; }
    void SetSceneNode(SceneNode* node) { m_node = node; }
    uint8_t GetSubKind() const { return m_subKind; }

    RenderObject* CreateRenderObject() override;

    int32_t id = -1;
    // The model's slot among its entity's models (a character's body, face, head and option
    // models are slots 0 to 3); -1: none.
    int32_t slot = -1;
    uint32_t ownerId = 0;
    uint32_t flags = 0;
    uint32_t loadState = kLoadComplete;
    // The per-level values of the model's level record (copied from the resource when the
    // model is added without a source).
    float levelRecord[8] = {};
    bool hasLevelRecord = false;
    // Set by the pool that made the model; the last release gives the model back to it.
    RenderModelPool* pool = nullptr;

protected:
    void OnFinalRelease() override;
    void Destroy() override;

private:
    ModelInstance* m_instance = nullptr;
    const ModelResource* m_resource = nullptr;
    SceneNode* m_node = nullptr;
    SharedMaterialRecord* m_material = nullptr;
    uint32_t m_kind = 1;
    uint32_t m_transformUpdates = 0;
    uint8_t m_subKind = 0;
    bool m_hiddenByState = false;
};

// A model of an entity's attached render model component: a prop or a light with a brightness
// flicker. Made from the graphics parameter manager's attached-model pool.
class AttachedRenderModel : public RenderModelComponent {
public:
    // The brightness the flicker writes.
    struct MaterialParameters {
        float brightness = 1.0f;
        uint32_t writes = 0;
    };

    AttachedRenderModel() { flags = 31; }

    float flickerOffset = 0.0f;
    float intensity = 1000.0f;
    float factor = 1.0f;
    uint32_t colour = 0xffffffffu;
    float colourTemperature = 6500.0f;
    float flickerAmplitude = 0.0f;
    float flickerRate = 0.0f;
    bool animated = false;
    bool frozen = false;
    bool enabled[2] = {true, true};
    bool boundsByte = false;
    bool transformDirty = false;
    bool offsetChanged = false;
    MaterialParameters* materialParameters = nullptr;
};

// A fixed-capacity pool of render model objects: a model is counted from its allocation until
// its last release gives it back. Exhaustion reports 0x96020000 and gives null. Models are made
// on the main thread and, ahead of their entities, on the game's workers: the count is atomic.
class RenderModelPool {
public:
    explicit RenderModelPool(uint32_t capacity) : m_capacity(capacity) {}
    RenderModelComponent* AllocateModel();
    AttachedRenderModel* AllocateAttachedModel();
    void Free(RenderModelComponent* model);
    uint32_t GetLiveCount() const { return m_live.load(std::memory_order_relaxed); }
    uint32_t GetCapacity() const { return m_capacity; }
    void SetCapacity(uint32_t capacity) { m_capacity = capacity; }

private:
    bool Reserve();

    uint32_t m_capacity;
    std::atomic<uint32_t> m_live{0};
};
