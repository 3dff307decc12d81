// The model and effect components as the entity manager makes them: declared types, child
// entities that go with their owner, and effects that sample the owner's model instances.
#include <gtest/gtest.h>

#include "entity/core/EffectComponent.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderScene.h"
#include "vfx/EffectInstance.h"
#include "vfx/EffectManager.h"
#include "vfx/EffectRequest.h"

namespace {

using namespace entity_test;
using ComponentWiringTest = EntityFixture;

TEST_F(ComponentWiringTest, EntitiesOfOriginKindSixGetEffectsAndWithThemAFadeComponent)
{
    Entity* entity = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(entity, nullptr);
    EXPECT_NE(entity->Get<EffectComponent>(), nullptr);
    EXPECT_NE(entity->Get<FadeComponent>(), nullptr);
}

TEST_F(ComponentWiringTest, AModelComponentTakesTheChildEntitiesOfItsSlotsWithItUnlessKept)
{
    declaring.declare = {g_componentTypeIndex<ModelComponent>};
    Entity* owner = manager->CreateEntityNow(KindSixRequest());
    Entity* dropped = manager->CreateEntityNow(KindSixRequest());
    Entity* kept = manager->CreateEntityNow(KindSixRequest());
    ASSERT_TRUE(owner != nullptr && dropped != nullptr && kept != nullptr);
    ModelComponent* model = owner->Get<ModelComponent>();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetData(), nullptr);
    model->AllocateChildEntitySlots();
    model->GetChildEntitySlot(0)->childId = dropped->GetId();
    model->GetChildEntitySlot(1)->childId = kept->GetId();
    model->GetChildEntitySlot(1)->flags = 1;
    const EntityId droppedId = dropped->GetId();
    const EntityId keptId = kept->GetId();
    manager->DestroyEntity(owner->GetId());
    RunUpdate();
    RunUpdate();
    EXPECT_EQ(manager->FindEntity(droppedId), nullptr);
    EXPECT_NE(manager->FindEntity(keptId), nullptr) << "a slot with the keep flag leaves its child alive";
}

TEST_F(ComponentWiringTest, EffectsTakeTheInstancesOfTheModelSlotsOrTheOneTheRequestNames)
{
    declaring.declare = {g_componentTypeIndex<ModelComponent>};
    RenderScene scene;
    GraphicsParameterManager graphics;
    g_graphicsParameterManager = &graphics;
    EffectManager effectManager;
    g_effectManager = &effectManager;
    auto* model = new ModelResource();
    model->SetLoadState(Resource::kLoadFinished);
    model->SetResultState(Resource::kResultLoaded);
    auto* effect = new Resource();
    effect->SetLoadState(Resource::kLoadFinished);
    effect->SetResultState(Resource::kResultLoaded);

    Entity* entity = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(entity, nullptr);
    ModelComponent* models = entity->Get<ModelComponent>();
    EffectComponent* effects = entity->Get<EffectComponent>();
    ASSERT_TRUE(models != nullptr && effects != nullptr);
    RenderModelComponent* face = models->CreateModel(model, nullptr, true);
    RenderModelComponent* extra = models->CreateModel(model, nullptr, true);
    ASSERT_TRUE(face != nullptr && extra != nullptr);
    face->slot = 1;
    extra->slot = 4;  // past the four sampled slots

    EffectInstance* sampled = effects->StartEffectInstance(effect, nullptr, 0.5f, 0, 0);
    ASSERT_NE(sampled, nullptr);
    EXPECT_EQ(sampled->modelInstances[0], nullptr);
    EXPECT_EQ(sampled->modelInstances[1], face->GetInstance());
    EXPECT_EQ(sampled->modelInstances[2], nullptr);
    EXPECT_FLOAT_EQ(sampled->spawnValue, 0.5f);

    EffectRequest request;
    request.SetResource(effect);
    request.modelInstance = extra->GetInstance();
    request.extra = 1;
    EffectInstance* named = effects->StartEffectFromRequest(request);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->modelInstances[0], extra->GetInstance()) << "the request's own instance in slot 0";
    EXPECT_EQ(named->modelInstances[1], nullptr);
    EXPECT_EQ(named->spawnExtra, 1);

    EffectRequest empty;
    EXPECT_EQ(effects->StartEffectFromRequest(empty), nullptr) << "no resource, no effect";
    EXPECT_EQ(effects->PlayPreset(4040), nullptr) << "a preset no table has gives null";

    sampled->Release();
    named->Release();
    manager->DestroyEntity(entity->GetId());
    RunUpdate();
    effect->Release();
    model->Release();
    g_effectManager = nullptr;
    g_graphicsParameterManager = nullptr;
}

}  // namespace
