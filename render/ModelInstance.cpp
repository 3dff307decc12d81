#include "render/ModelInstance.h"

#include "render/BoneNameMapping.h"
#include "render/MaterialParameterObject.h"
#include "render/ModelResource.h"
#include "render/RenderObject.h"

const ModelInstance& ModelInstance::GetRootInstance() const
{
    const ModelInstance* instance = this;
    for (uint32_t depth = 0; instance->parent != nullptr && depth < kMaxChainDepth; ++depth) {
        instance = instance->parent;
    }
    return *instance;
}

uint32_t ModelInstance::GetRootKind() const
{
    return ModelResource::GetRootValue(GetRootInstance().m_resource);
}

const uint8_t* ModelInstance::GetRootModelData() const
{
    const uint8_t* data = GetRootInstance().modelData;
    return data != nullptr ? data + kRootModelDataOffset : nullptr;
}

bool ModelInstance::FindNodeIndexByName(const char* name, uint32_t* index) const
{
    const int32_t found = m_resource != nullptr ? m_resource->FindNodeIndex(name) : -1;
    if (found < 0) {
        return false;
    }
    *index = static_cast<uint32_t>(found);
    return true;
}

int32_t ModelInstance::FindMaterialSlot(const char* name) const
{
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_materials.size(); ++i) {
        if (m_materials[i].name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool ModelInstance::AssignMaterial(int32_t slot, uint32_t material)
{
    if (slot < 0 || static_cast<size_t>(slot) >= m_materials.size()) {
        return false;
    }
    if (m_materials[slot].material != material) {
        m_materials[slot].material = material;
        m_dirty = true;
    }
    return true;
}

uint32_t ModelInstance::GetMaterial(int32_t slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_materials.size() ? m_materials[slot].material : 0;
}

int32_t ModelInstance::FindBoneIndex(const char* name) const
{
    if (m_resource == nullptr || name == nullptr) {
        return -1;
    }
    const ModelResource* root = m_resource->GetRootModel();
    for (size_t i = 0; i < root->boneNames.size(); ++i) {
        if (root->boneNames[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool ModelInstance::GetBoneTransformA(int32_t bone, Matrix44* out) const
{
    if (bone < 0 || static_cast<size_t>(bone) >= m_boneA.size()) {
        return false;
    }
    *out = m_boneA[bone];
    return true;
}

bool ModelInstance::GetBoneTransformB(int32_t bone, Matrix44* out) const
{
    if (bone < 0 || static_cast<size_t>(bone) >= m_boneB.size()) {
        return false;
    }
    *out = m_boneB[bone];
    return true;
}

void ModelInstance::SetBoneTransforms(int32_t bone, const Matrix44& a, const Matrix44& b)
{
    if (bone < 0) {
        return;
    }
    if (static_cast<size_t>(bone) >= m_boneA.size()) {
        m_boneA.resize(bone + 1, Matrix44::Identity());
        m_boneB.resize(bone + 1, Matrix44::Identity());
    }
    m_boneA[bone] = a;
    m_boneB[bone] = b;
}

ModelInstance::NodeParameterRecord* ModelInstance::GetNodeParameterRecord(uint32_t node)
{
    for (auto& entry : m_nodeParameters) {
        if (entry.first == node) {
            return entry.second.get();
        }
    }
    m_nodeParameters.emplace_back(node, std::make_unique<NodeParameterRecord>());
    return m_nodeParameters.back().second.get();
}

ModelInstance::~ModelInstance()
{
    if (m_materialSet != nullptr) {
        m_materialSet->Release();
    }
    if (m_materialParameters != nullptr) {
        m_materialParameters->Release();
    }
}

void ModelInstance::SetMaterialParameterObject(MaterialParameterObject* object)
{
    if (object != nullptr) {
        object->AddRef();
    }
    if (m_materialParameters != nullptr) {
        m_materialParameters->Release();
    }
    m_materialParameters = object;
}

void ModelInstance::SetMaterialSet(BoneNameMapping* mapping)
{
    if (mapping != nullptr) {
        mapping->AddRef();
    }
    if (m_materialSet != nullptr) {
        m_materialSet->Release();
    }
    m_materialSet = mapping;
}

void ModelInstance::PushVisibility()
{
    if (renderObject != nullptr) {
        renderObject->SetVisible((flags & kFlagVisible) != 0);
    }
}
