#pragma once
// ModelInstance: one placed copy of a model resource in the render scene: its mesh-node
// visibility mask, its material slots with the material assigned to each, the posed bone
// transforms locators read and its level-of-detail thresholds. Headless: the model renderer's
// state without the drawing. Owned by its render model object; main thread, except bone reads
// by the locator evaluation.
#include <cstdint>
#include <string>
#include <vector>

#include <memory>
#include <utility>

#include "platform/core/Matrix44.h"
#include "render/LocatorSkeletonSource.h"
#include "render/RenderParameterValue.h"

class BoneNameMapping;
class MaterialParameterObject;
class ModelResource;
class RenderObject;

class ModelInstance : public LocatorSkeletonSource {
public:
    static constexpr uint8_t kNoNodeMask = 255;

    explicit ModelInstance(const ModelResource* resource = nullptr) : m_resource(resource) {}

    const ModelResource* GetResource() const { return m_resource; }
    // Instances attached to another instance form a chain up to a root instance (no parent).
    ModelInstance* parent = nullptr;
    // The model data block of the instance (null: none).
    const uint8_t* modelData = nullptr;
    static constexpr uint32_t kRootModelDataOffset = 44;
    // The topmost instance of the chain (this one without a parent). A chain that loops or
    // runs deeper than kMaxChainDepth ends at the instance reached there.
    static constexpr uint32_t kMaxChainDepth = 64;
    const ModelInstance& GetRootInstance() const;
    // The kind of the topmost instance: the header value of its root model resource.
    uint32_t GetRootKind() const;
    // The address kRootModelDataOffset bytes into the topmost instance's model data; null when
    // it has none.
    const uint8_t* GetRootModelData() const;

    // The index of the named mesh node of the root resource; false when absent.
    bool FindNodeIndexByName(const char* name, uint32_t* index) const;
    // Byte offset of the node mask in the instance (kNoNodeMask: the instance has none).
    uint8_t nodeMaskOffset = 0;
    uint32_t nodeVisibility = 0xffffffffu;

    // Material slots by name (-1 when absent) and the material assigned to a slot; an
    // assignment that changes the slot marks the instance dirty.
    int32_t FindMaterialSlot(const char* name) const;
    bool AssignMaterial(int32_t slot, uint32_t material);
    uint32_t GetMaterial(int32_t slot) const;
    void AddMaterialSlot(const char* name, uint32_t material = 0) { m_materials.push_back({name, material}); }
    bool IsDirty() const { return m_dirty; }
    void ClearDirty() { m_dirty = false; }

    // The parameter record of a mesh node (25 slots, made on first use; the address stays valid
    // for the instance's lifetime): what named (part) parameter targets write.
    struct NodeParameterRecord {
        static constexpr uint32_t kSlotCount = 25;
        RenderParameterValue slots[kSlotCount];
        uint32_t writes = 0;
    };
    NodeParameterRecord* GetNodeParameterRecord(uint32_t node);

    // Threshold of level 0 to 7 (0 outside).
    float GetLodThreshold(uint32_t index) const { return index < 8 ? lodThresholds[index] : 0.0f; }
    float lodThresholds[8] = {};

    // Bones: names come from the resource's bone list; transforms are set by the pose.
    int32_t FindBoneIndex(const char* name) const override;
    bool GetBoneTransformA(int32_t bone, Matrix44* out) const override;
    bool GetBoneTransformB(int32_t bone, Matrix44* out) const override;
    float GetHeight() const override { return height; }
    // Sets the posed (A) and bind (B) transforms of bone `bone`, growing the tables.
    void SetBoneTransforms(int32_t bone, const Matrix44& a, const Matrix44& b);
    float height = 0.0f;

    // Assigns the bone name mapping (material set) the instance is skinned through; the
    // instance takes a reference and drops the previous one's.
    void SetMaterialSet(BoneNameMapping* mapping);
    BoneNameMapping* GetMaterialSet() const { return m_materialSet; }
    // The material-parameter object the instance shares (a reference held; the previous one's
    // dropped).
    void SetMaterialParameterObject(MaterialParameterObject* object);
    MaterialParameterObject* GetMaterialParameterObject() const { return m_materialParameters; }

    // Instance flags (bit 0 visible) and the render object that draws the instance (not owned;
    // null for an instance not drawn on its own). PushVisibility hands bit 0 to the object.
    static constexpr uint32_t kFlagVisible = 0x1;
    uint32_t flags = kFlagVisible;
    RenderObject* renderObject = nullptr;
    void PushVisibility();
    ~ModelInstance() override;
    ModelInstance(const ModelInstance&) = delete;
    ModelInstance& operator=(const ModelInstance&) = delete;

private:
    struct MaterialSlot {
        std::string name;
        uint32_t material;
    };

    const ModelResource* m_resource;
    std::vector<MaterialSlot> m_materials;
    std::vector<std::pair<uint32_t, std::unique_ptr<NodeParameterRecord>>> m_nodeParameters;
    std::vector<Matrix44> m_boneA;
    std::vector<Matrix44> m_boneB;
    bool m_dirty = false;
    BoneNameMapping* m_materialSet = nullptr;
    MaterialParameterObject* m_materialParameters = nullptr;
};
