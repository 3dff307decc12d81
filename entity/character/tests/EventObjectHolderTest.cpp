#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "entity/character/EventObjectHolderComponentManager.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/world/WorldObject.h"
#include "story/EntityEventObjectManager.h"
#include "story/EventBus.h"

namespace {

using namespace entity_test;

constexpr uint32_t kHolderRow = 30;      // kind 0, names definition 5
constexpr uint32_t kDependentRow = 31;   // kind 7: never holds an object
constexpr uint32_t kUndefinedRow = 32;   // names no definition
constexpr uint32_t kDefinition = 5;

ComponentManager* MakeHolderManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) EventObjectHolderComponentManager(info);
}

class EventObjectHolderTest : public EntityFixture {
protected:
    void SetUp() override
    {
        BindComponentClass(39, &MakeHolderManager);
        g_eventBus = CreateWorldObject<EventBus>();
        g_entityEventObjectManager = CreateWorldObject<EntityEventObjectManager>();
        extraTables = {int32_t(EntityEventObjectManager::kDefinitionTable)};
        EntityFixture::SetUp();
        TableWriter characters(1);
        auto row = [](uint32_t kind, uint32_t definition) {
            std::vector<uint32_t> words(50, 0);
            words[1] = kind;
            words[3] = 500;
            words[4] = 2;
            words[23] = definition;
            std::vector<uint8_t> record(words.size() * 4);
            std::memcpy(record.data(), words.data(), record.size());
            return record;
        };
        characters.AddRow({kHolderRow}, row(0, kDefinition));
        characters.AddRow({kDependentRow}, row(7, kDefinition));
        characters.AddRow({kUndefinedRow}, row(0, 0));
        Fill(26, characters);
        TableWriter definitions(1);
        definitions.AddRow({kDefinition}, TableWriter::Record({0, 1, 0, 0}));
        Fill(EntityEventObjectManager::kDefinitionTable, definitions);
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        DestroyWorldObject(g_entityEventObjectManager);
        DestroyWorldObject(g_eventBus);
        BindComponentClass(39, nullptr);
    }

    Entity* Create(uint32_t row)
    {
        EntityCreateInfo request;
        request.originId = (1u << 24) | row;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        return manager->CreateEntityNow(request);
    }
    static void Send(uint32_t eventId, const Entity* entity)
    {
        GameEvent event;
        event.Add(GameEvent::kKindEventId, eventId);
        event.AddEntityArguments(entity->GetId(), 0, 0);
        g_eventBus->Broadcast(event);
    }
};

TEST_F(EventObjectHolderTest, EventsCreateOneObjectPerEntityAndReleaseIt)
{
    Entity* entity = Create(kHolderRow);
    ASSERT_NE(entity, nullptr);
    auto* holder = entity->Get<EventObjectHolderComponent>();
    ASSERT_NE(holder, nullptr);

    Send(2004, entity);
    EntityEventObject* object = holder->GetObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->entityId, entity->GetId());
    EXPECT_EQ(object->row, FindTableRow(EntityEventObjectManager::kDefinitionTable, kDefinition));
    Send(2005, entity);
    EXPECT_EQ(g_entityEventObjectManager->GetObjectCount(), 1u) << "the second create is refused";
    EXPECT_EQ(holder->GetObject(), object);

    Send(2010, entity);
    EXPECT_EQ(holder->GetObject(), nullptr);
    EXPECT_EQ(g_entityEventObjectManager->GetObjectCount(), 0u);

    // 2010 without an object changes nothing, also for the objects of others.
    Entity* other = Create(kHolderRow);
    ASSERT_NE(other, nullptr);
    Send(2004, other);
    Send(2010, entity);
    EXPECT_EQ(g_entityEventObjectManager->GetObjectCount(), 1u);
    EXPECT_NE(other->Get<EventObjectHolderComponent>()->GetObject(), nullptr);

    // Destroying the entity gives its object back.
    manager->DestroyEntity(other->GetId());
    RunUpdate();
    EXPECT_EQ(g_entityEventObjectManager->GetObjectCount(), 0u);
}

TEST_F(EventObjectHolderTest, DependentBodiesAndMissingDefinitionsGetNoObject)
{
    Entity* dependent = Create(kDependentRow);
    ASSERT_NE(dependent, nullptr);
    EXPECT_EQ(dependent->Get<EventObjectHolderComponent>(), nullptr) << "kind 7 never gets the component";
    Send(2004, dependent);
    EXPECT_EQ(g_entityEventObjectManager->GetObjectCount(), 0u) << "its events are ignored";

    Entity* undefined = Create(kUndefinedRow);
    ASSERT_NE(undefined, nullptr);
    ASSERT_NE(undefined->Get<EventObjectHolderComponent>(), nullptr);
    Send(2004, undefined);
    EXPECT_EQ(undefined->Get<EventObjectHolderComponent>()->GetObject(), nullptr) << "no table 293 row";

    EntityCreateInfo prop = FreeRequest();
    Entity* object = manager->CreateEntityNow(prop);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Get<EventObjectHolderComponent>(), nullptr) << "not a character row";
}

TEST_F(EventObjectHolderTest, TheFadeInEventFadesSlot20OfTheSecondTarget)
{
    declaring.declare = {g_componentTypeIndex<ModelComponent>};
    Entity* entity = Create(kHolderRow);
    ASSERT_NE(entity, nullptr);
    ModelComponent* model = entity->Get<ModelComponent>();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetData(), nullptr);
    model->GetData()->fades.clear();

    Send(2012, entity);
    ASSERT_EQ(model->GetData()->fades.size(), 1u);
    const ParameterFade& fade = model->GetData()->fades.back();
    EXPECT_EQ(fade.slot, 20);
    EXPECT_EQ(fade.targetIndex, 1);
    EXPECT_EQ(fade.flags & ParameterFade::kRelease, 0);
    EXPECT_EQ(fade.fade.curve, 4);
    EXPECT_FLOAT_EQ(fade.fade.end, 1.0f);
    EXPECT_FLOAT_EQ(fade.fade.duration, 1.0f);
    EXPECT_EQ(g_entityEventObjectManager->GetObjectCount(), 0u);
}

}  // namespace
