#include "entity/core/ModelComponentManager.h"

#include <algorithm>
#include <new>

#include "data/tables/DataRow.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentMask.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/core/ModelComponentData.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Result.h"

namespace model_manager {

template <void (ModelComponentManager::*Step)(DeltaTimer&)>
void RunModelStep(void* manager, DeltaTimer& timer)
{
    (static_cast<ModelComponentManager*>(manager)->*Step)(timer);
}

// Variant keys of the definition row of each category that carries them: {category, first
// column}; the appearance keys of category 3 stand in its columns 20 and 21.
constexpr uint32_t kVariantKeyColumns[][2] = {{2, 3}, {3, 2}, {4, 1}, {9, 1}};

}  // namespace model_manager

ModelComponentManager::~ModelComponentManager()
{
    if (m_stepsRegistered) {
        UnregisterFrameStep(FrameStep::kModelComponentManagerStep1);
        UnregisterFrameStep(FrameStep::kModelComponentManagerStep2);
    }
}

bool ModelComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate update;
    update.BindObjectFunction(this, &model_manager::RunModelStep<&ModelComponentManager::UpdateComponents>);
    FrameDelegate loaded;
    loaded.BindObjectFunction(this, &model_manager::RunModelStep<&ModelComponentManager::MarkLoadedModels>);
    RegisterFrameStep(FrameStep::kModelComponentManagerStep1, update);
    RegisterFrameStep(FrameStep::kModelComponentManagerStep2, loaded);
    m_stepsRegistered = true;
    return true;
}

void ModelComponentManager::Release()
{
    if (m_stepsRegistered) {
        UnregisterFrameStep(FrameStep::kModelComponentManagerStep1);
        UnregisterFrameStep(FrameStep::kModelComponentManagerStep2);
        m_stepsRegistered = false;
    }
    PooledComponentManager::Release();
    m_update.clear();
}

ModelComponentData* ModelComponentManager::AllocateData()
{
    if (m_dataCount >= m_dataCapacity) {
        ReportResult("", nullptr, ResultCode(0x96020000), kLevelError);
        return nullptr;
    }
    auto* data = new (std::nothrow) ModelComponentData();
    if (data == nullptr) {
        ReportResult("", nullptr, ResultCode(0x96020000), kLevelError);
        return nullptr;
    }
    ++m_dataCount;
    return data;
}

void ModelComponentManager::FreeData(ModelComponentData* data)
{
    if (data != nullptr) {
        delete data;
        --m_dataCount;
    }
}

void ModelComponentManager::OnComponentCreated(EntityId id, ModelComponent& component)
{
    (void)id;
    component.SetManager(this);
}

void ModelComponentManager::OnComponentDestroying(EntityId id, ModelComponent& component)
{
    (void)id;
    Unlist(&component);
}

void ModelComponentManager::ListForUpdate(ModelComponent* component)
{
    if (component != nullptr && !IsListed(component)) {
        m_update.push_back(component);
    }
}

void ModelComponentManager::Unlist(ModelComponent* component)
{
    auto it = std::find(m_update.begin(), m_update.end(), component);
    if (it != m_update.end()) {
        m_update.erase(it);
    }
}

bool ModelComponentManager::IsListed(const ModelComponent* component) const
{
    return std::find(m_update.begin(), m_update.end(), component) != m_update.end();
}

void ModelComponentManager::UpdateComponents(DeltaTimer& timer)
{
    const std::vector<ModelComponent*> listed = m_update;
    for (ModelComponent* component : listed) {
        DeltaTimer scaled = timer;
        const Entity* entity = component->GetEntity();
        if (entity != nullptr) {
            entity->GetTimeScale(scaled);
        }
        if (!component->Update(static_cast<float>(scaled.DeltaSeconds()))) {
            Unlist(component);
        }
    }
}

void ModelComponentManager::MarkLoadedModels(DeltaTimer& timer)
{
    (void)timer;
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        auto* component = static_cast<ModelComponent*>(list[i]);
        component->flags = component->AreModelsLoaded() ? (component->flags | ModelComponent::kModelsLoaded)
                                                        : (component->flags & ~ModelComponent::kModelsLoaded);
    }
}

void ModelComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                  const OriginRows& rows)
{
    (void)rows;
    if (OriginKind(request.originId) == 8) {
        mask.Set(g_componentTypeIndex<ModelComponent>);
    }
    if (mask.Test(g_componentTypeIndex<ModelComponent>)) {
        mask.Set(g_componentTypeIndex<FadeComponent>);
    }
}

void ModelComponentManager::ResolveKeys(const OriginRows& rows, uint32_t variantKeys[2], uint32_t appearanceKeys[2])
{
    variantKeys[0] = variantKeys[1] = appearanceKeys[0] = appearanceKeys[1] = 0;
    // Variant and appearance keys: the character's variant row, else the first category row
    // that names variant keys; appearance keys not given come from the variant row.
    const DataRow* variant = rows.Get(kRowCharacterVariant);
    if (variant != nullptr) {
        variant->GetKeyPair(&variantKeys[0], &variantKeys[1]);
    } else {
        for (const auto& entry : model_manager::kVariantKeyColumns) {
            if (const DataRow* row = rows.OriginRow(entry[0])) {
                variantKeys[0] = RowWord(row, entry[1]);
                variantKeys[1] = RowWord(row, entry[1] + 1);
                if (entry[0] == 3) {
                    appearanceKeys[0] = RowWord(row, 20);
                    appearanceKeys[1] = RowWord(row, 21);
                }
                break;
            }
        }
        variant = FindTableRowByPair(kCharacterVariantTable, variantKeys[0], variantKeys[1]);
    }
    if (appearanceKeys[0] == 0 && appearanceKeys[1] == 0) {
        appearanceKeys[0] = RowWord(variant, 1);
        appearanceKeys[1] = RowWord(variant, 2);
    }
}

bool ModelComponentManager::CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                                      ResourceRequestSet* request)
{
    (void)key;
    uint32_t variantKeys[2] = {};
    uint32_t appearanceKeys[2] = {};
    ResolveKeys(context.rows, variantKeys, appearanceKeys);
    ModelComponent::RequestResources(variantKeys, true, request);
    return true;
}

bool ModelComponentManager::ResolveSetup(const EntityCreateInfo& request, const OriginRows& rows,
                                         ModelComponent::SetupParameters* out)
{
    *out = ModelComponent::SetupParameters{};
    const DataRow* category1 = rows.OriginRow(1);
    const DataRow* category2 = rows.OriginRow(2);
    const DataRow* category3 = rows.OriginRow(3);
    ResolveKeys(rows, out->variantKeys, out->appearanceKeys);
    uint32_t setupId = 0;
    if (category1 != nullptr && RowWord(category1, 3) != 0) {
        out->colourSetId = RowWord(category1, 37);
        out->shadowParameterId = RowWord(category1, 38);
        out->slot20Value = 1.0f;
        setupId = RowWord(category1, 3);
    } else if (category2 != nullptr && RowWord(category2, 2) != 0) {
        out->colourSetId = RowWord(category2, 8);
        out->shadowParameterId = RowWord(category2, 9);
        out->slot20Value = 1.0f;
        setupId = RowWord(category2, 2);
    } else if (category3 != nullptr && RowWord(category3, 1) != 0) {
        out->slot20Value = 1.0f;
        setupId = RowWord(category3, 1);
    } else {
        setupId = RowWord(rows.OriginRow(8), 1);
    }
    out->apply = setupId != 0;
    return setupId != 0 || (request.creationFlags & 0x2u) != 0;
}

void ModelComponentManager::OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                                            const OriginRows& rows)
{
    ModelComponent* component = Find(entity.GetId());
    if (component == nullptr) {
        return;
    }
    ModelComponent::SetupParameters parameters;
    if (ResolveSetup(request, rows, &parameters)) {
        component->Setup(parameters);
    }
    if (OriginKind(request.originId) == 9) {
        // A copy of another entity takes that entity's parameters and gets child slots.
        const Entity* source = request.sourceEntityId != 0 ? manager.FindEntity(EntityId(request.sourceEntityId)) : nullptr;
        if (const ModelComponent* original = source != nullptr ? source->Get<ModelComponent>() : nullptr) {
            component->EnsureParameterTargets();
            component->CopyParametersFrom(*original);
        }
        component->AllocateChildEntitySlots();
    }
}

void ModelComponentManager::OnBeforeActivation(EntityManager& manager, Entity& entity)
{
    (void)manager;
    const ModelComponent* component = Find(entity.GetId());
    EffectComponent* effects = component != nullptr ? entity.Get<EffectComponent>() : nullptr;
    if (effects != nullptr) {
        component->StartVariantEffectSets(*effects);
    }
}
