#include "entity/core/CharacterRenderObjectComponent.h"

#include "data/tables/DataRow.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "physics/CollisionBody.h"
#include "platform/core/Vector3.h"
#include "render/GraphicsParameterManager.h"
#include "render/RenderObject.h"

CharacterRenderObjectComponent::~CharacterRenderObjectComponent()
{
    Shutdown(nullptr);
}

bool CharacterRenderObjectComponent::Initialize(const ComponentBuildContext& context)
{
    m_owner = context.entity;
    return true;
}

void CharacterRenderObjectComponent::Shutdown(Entity* entity)
{
    (void)entity;
    m_owner = nullptr;
    for (uint64_t i = 0; i < m_pairCount; ++i) {
        if (m_pairs[i].source != nullptr) {
            m_pairs[i].source->Release();
        }
        m_pairs[i] = Pair{};
    }
    m_pairCount = 0;
    ReleaseObjects(nullptr);
    ReleaseVolumes();
    m_receiver = nullptr;
}

RenderObjectHolder* CharacterRenderObjectComponent::AddLight(CollisionBody* source, const Vector3& value, bool isDirection)
{
    GraphicsParameterManager* graphics = g_graphicsParameterManager;
    if (m_owner == nullptr || m_pairCount >= kPairCapacity || graphics == nullptr) {
        return nullptr;
    }
    RenderObjectHolder* light = graphics->TakeHolder(RenderObjectHolder::Pool::kLight);
    if (light == nullptr) {
        return nullptr;
    }
    if (!graphics->SetUpLight(*light, value, isDirection)) {
        graphics->GiveBackHolder(light);
        return nullptr;
    }
    light->AttachUnder(m_owner->GetSceneNode());
    KeepObject(light, nullptr);
    if (source != nullptr) {
        source->AddRef();
    }
    m_pairs[m_pairCount++] = Pair{source, light};
    return light;
}

void CharacterRenderObjectComponent::Step(bool cameraShows)
{
    const bool show = cameraShows && !m_suppressed && m_owner != nullptr && !m_owner->IsStateBitSet(0);
    for (uint64_t i = 0; i < m_pairCount; ++i) {
        const Pair& pair = m_pairs[i];
        const CollisionBody* source = pair.source;
        RenderObjectHolder* light = pair.light;
        light->shown = show;
        light->lit = source != nullptr && source->IsLayerEnabled(0) &&
                     (source->GetActivationFlags() & CollisionBody::kInSimulation) != 0;
        if (RenderObject* object = light->GetRenderObject()) {
            object->SetVisible(light->shown);
            object->SetRenderFlag(0, light->lit);
        }
    }
}

bool CharacterRenderObjectComponent::AcceptVolume(CollisionBody* volume)
{
    if (volume == nullptr) {
        return false;
    }
    if (m_receiver != nullptr && m_owner != nullptr) {
        m_receiver->AcceptVolume(*m_owner, volume);
        return true;
    }
    if (m_volumeCount >= kVolumeCapacity) {
        return false;
    }
    volume->AddRef();
    m_volumes[m_volumeCount++] = volume;
    return true;
}

void CharacterRenderObjectComponent::SetVolumeReceiver(CharacterVolumeReceiver* receiver)
{
    m_receiver = receiver;
    if (receiver == nullptr || m_owner == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < m_volumeCount; ++i) {
        receiver->AcceptVolume(*m_owner, m_volumes[i]);
    }
    ReleaseVolumes();
}

void CharacterRenderObjectComponent::ReleaseVolumes()
{
    for (uint32_t i = 0; i < m_volumeCount; ++i) {
        m_volumes[i]->Release();
        m_volumes[i] = nullptr;
    }
    m_volumeCount = 0;
}

void CharacterRenderObjectComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                                  const OriginRows& rows)
{
    (void)request;
    const DataRow* character = rows.Get(kRowTable26);
    if (character != nullptr && !character->IsEmpty()) {
        mask.Set(g_componentTypeIndex<CharacterRenderObjectComponent>);
    }
}

void CharacterRenderObjectComponentManager::StepAll(CameraRule rule, void* context)
{
    const ComponentList& live = GetLiveList();
    for (uint64_t i = 0; i < live.Size(); ++i) {
        CharacterRenderObjectComponent* component = GetLive(i);
        component->Step(rule != nullptr && rule(context, *component));
    }
}
