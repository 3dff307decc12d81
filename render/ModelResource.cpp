#include "render/ModelResource.h"

#include <new>

#include <algorithm>

TORVALE_DEFINE_RUNTIME_TYPE(ModelResource, Resource);

ModelResource::~ModelResource()
{
    SetBaseModel(nullptr);
}

Result ModelResource::OnExtensionData(uint8_t*, uint32_t)
{
    return 0;
}

bool ModelResource::IsExtensionReady()
{
    return true;
}

void ModelResource::ReleaseExtensionData() {}

bool ModelResource::HasMaterialType(uint8_t type) const
{
    for (uint8_t t : m_description.materialTypes) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

void ModelResource::SetBaseModel(ModelResource* base)
{
    if (base != nullptr) {
        base->AddRef();
    }
    if (m_baseModel != nullptr) {
        m_baseModel->Release();
    }
    m_baseModel = base;
}

const ModelResource* ModelResource::GetRootModel() const
{
    const ModelResource* model = this;
    // A chain that loops back would never end; a model chain is short.
    for (uint32_t guard = 0; model->m_baseModel != nullptr && guard < 64; ++guard) {
        model = model->m_baseModel;
    }
    return model;
}

bool ModelResource::HasExtendedSection() const
{
    const ModelResource* root = GetRootModel();
    return root->m_description.version > kExtendedSectionVersion && root->m_description.optionalSectionEntries > 0;
}

uint16_t ModelResource::GetRootValue(const ModelResource* resource)
{
    return resource != nullptr ? resource->GetRootModel()->headerValue : 0;
}

float ModelResource::GetLevelValue(uint32_t level, float sizeValue) const
{
    const ModelResource* root = GetRootModel();
    const uint32_t count = std::min(root->levelCount, kLevelCount);
    if (count == 0) {
        return 0.0f;
    }
    const float value = root->levelValues[std::min(level, count - 1)];
    if ((root->GetModelFlags() & kFlagSizedLevels) == 0) {
        return value;
    }
    const float t = std::clamp(sizeValue / 4000.0f, 0.0f, 1.0f);
    return value * static_cast<float>(static_cast<int32_t>(32.0f - 28.0f * t));
}

int32_t ModelResource::FindNodeIndex(const char* name) const
{
    if (name == nullptr) {
        return -1;
    }
    const ModelResource* root = GetRootModel();
    for (size_t i = 0; i < root->nodeNames.size(); ++i) {
        if (root->nodeNames[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

Resource* ModelResource::Create(void*, void*)
{
    return new (std::nothrow) ModelResource();
}
