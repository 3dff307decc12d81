#include "render/RenderModelComponent.h"

#include "platform/core/Result.h"
#include "render/ModelInstance.h"
#include "render/ModelResource.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"
#include "render/SharedMaterialRecord.h"

RenderModelComponent::~RenderModelComponent()
{
    delete m_instance;
    ReleaseRenderObject();
    if (m_material != nullptr) {
        m_material->Release();
    }
}

bool RenderModelComponent::SetUp(uint8_t subKind, const ModelResource* resource, SceneNode* parent, uint32_t kind)
{
    if (!ModelResource::IsLoaded(resource)) {
        return false;
    }
    m_subKind = subKind;
    m_kind = kind;
    RenderObject* object = CreateRenderObject();
    if (object == nullptr) {
        return false;
    }
    AdoptRenderObject(object);
    m_resource = resource;
    m_instance = new ModelInstance(resource);
    m_node = parent;
    return true;
}

bool RenderModelComponent::SetUpKind(uint8_t subKind, uint32_t kind, SceneNode* parent)
{
    m_subKind = subKind;
    m_kind = kind;
    RenderObject* object = CreateRenderObject();
    if (object == nullptr) {
        return false;
    }
    AdoptRenderObject(object);
    m_node = parent;
    return true;
}

RenderObject* RenderModelComponent::CreateRenderObject()
{
    RenderScene* scene = RenderScene::Get();
    return scene != nullptr ? scene->CreateRenderObject(m_kind) : new RenderObject(m_kind);
}

void RenderModelComponent::SetMaterialRecord(SharedMaterialRecord* record)
{
    if (record == nullptr) {
        return;
    }
    AssignCounted(m_material, record);
    if (m_object != nullptr) {
        m_object->flags |= RenderObject::kFlagMaterialRecord;
        m_object->SetMaterialRecord(record);
        if (RenderScene* scene = RenderScene::Get()) {
            scene->MarkDirty(m_object);
        }
    }
}

void RenderModelComponent::SetHiddenByState(bool hidden)
{
    m_hiddenByState = hidden;
    if (m_object != nullptr) {
        m_object->SetVisible(!hidden && GetVisibility());
    }
}

void RenderModelComponent::SetVisible(bool visible)
{
    SetVisibleBit(visible);
    if (m_object != nullptr) {
        m_object->SetVisible(visible && !m_hiddenByState);
    }
}

void RenderModelComponent::UpdateTransform()
{
    ++m_transformUpdates;
}

void RenderModelComponent::OnFinalRelease()
{
    delete m_instance;
    m_instance = nullptr;
    ReleaseRenderObject();
}

void RenderModelComponent::Destroy()
{
    RenderModelPool* owner = pool;
    if (owner != nullptr) {
        owner->Free(this);
    } else {
        delete this;
    }
}

bool RenderModelPool::Reserve()
{
    uint32_t live = m_live.load(std::memory_order_relaxed);
    do {
        if (live >= m_capacity) {
            ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
            return false;
        }
    } while (!m_live.compare_exchange_weak(live, live + 1, std::memory_order_relaxed));
    return true;
}

RenderModelComponent* RenderModelPool::AllocateModel()
{
    if (!Reserve()) {
        return nullptr;
    }
    auto* model = new RenderModelComponent();
    model->pool = this;
    return model;
}

AttachedRenderModel* RenderModelPool::AllocateAttachedModel()
{
    if (!Reserve()) {
        return nullptr;
    }
    auto* model = new AttachedRenderModel();
    model->pool = this;
    return model;
}

void RenderModelPool::Free(RenderModelComponent* model)
{
    if (model == nullptr) {
        return;
    }
    uint32_t live = m_live.load(std::memory_order_relaxed);
    while (live > 0 && !m_live.compare_exchange_weak(live, live - 1, std::memory_order_relaxed)) {
    }
    delete model;
}
