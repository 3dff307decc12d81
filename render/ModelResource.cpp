#include "render/ModelResource.h"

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
