#include "entity/core/MagicHolderComponent.h"

#include <gtest/gtest.h>

#include <vector>

#include "entity/core/ComponentManagerSet.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/OriginRows.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "gameplay/MagicObject.h"

namespace magic_holder_test {

using namespace entity_test;

constexpr ComponentTypeIndex kMagicHolderType = 27;

// Magic objects made and released by the test; each has one element.
class MagicHolderFixture : public EntityFixture {
protected:
    void TearDown() override
    {
        for (MagicObject* object : objects) {
            object->Release();
        }
        for (MagicElement* element : elements) {
            element->Release();
        }
        EntityFixture::TearDown();
    }
    MagicHolderComponent* MakeHolder()
    {
        declaring.declare = {kMagicHolderType};
        entity = manager->CreateEntityNow(KindSixRequest());
        return entity != nullptr ? entity->Get<MagicHolderComponent>() : nullptr;
    }
    MagicObject* Object(uint32_t caster, uint32_t magicId, bool late = false)
    {
        auto* object = new MagicObject();
        object->casterId = caster;
        object->magicId = magicId;
        object->flags = late ? MagicObject::kLateRun : 0;
        auto* element = new MagicElement();
        object->AddElement(element);
        objects.push_back(object);
        elements.push_back(element);
        return object;
    }
    bool DestructionRequested() const { return entity->HasFlag(kEntityDestructionRequested); }

    Entity* entity = nullptr;
    std::vector<MagicObject*> objects;
    std::vector<MagicElement*> elements;
    DeltaTimer timer;
};

TEST_F(MagicHolderFixture, SixtyFourObjectsAreHeldAndASixtyFifthIsNot)
{
    MagicHolderComponent* holder = MakeHolder();
    ASSERT_NE(holder, nullptr);
    ComponentMask mask;
    mask.Set(kMagicHolderType);
    manager->GetComponentManagers().MagicHolderComponentManager().DeclareComponentTypes(mask, EntityCreateInfo{}, OriginRows{});
    EXPECT_TRUE(mask.Test(6)) << "effects come with the holder";
    EXPECT_TRUE(mask.Test(7)) << "attached objects too";
    for (uint32_t i = 0; i < MagicHolderComponent::kSlotCount; ++i) {
        ASSERT_TRUE(holder->AddMagicObject(Object(1, i, (i & 1) != 0))) << i;
    }
    MagicObject* extra = Object(1, 99);
    EXPECT_FALSE(holder->AddMagicObject(extra));
    EXPECT_EQ(extra->ReferenceCount(), 1) << "the caller keeps its reference";
    EXPECT_EQ(holder->GetHeldCount(), 64u);

    holder->UpdatePass(timer, MagicHolderComponent::kEarlyPass);
    holder->StepElements(timer);
    holder->UpdatePass(timer, MagicHolderComponent::kLatePass);
    EXPECT_EQ(objects[0]->GetUpdateCount(true), 1u);
    EXPECT_EQ(objects[0]->GetUpdateCount(false), 0u) << "an early object runs only in the early pass";
    EXPECT_EQ(objects[1]->GetUpdateCount(true), 0u);
    EXPECT_EQ(objects[1]->GetUpdateCount(false), 1u);
    EXPECT_EQ(elements[5]->GetStepCount(), 1u);
    EXPECT_FALSE(DestructionRequested());
}

TEST_F(MagicHolderFixture, ObjectsRetireInTheirPassAndAnEmptyHolderDestroysItsEntity)
{
    MagicHolderComponent* holder = MakeHolder();
    ASSERT_NE(holder, nullptr);
    MagicObject* late = Object(1, 3, true);
    holder->AddMagicObject(late);
    elements[0]->SetDone(true);
    holder->UpdatePass(timer, MagicHolderComponent::kEarlyPass);
    EXPECT_EQ(holder->GetHeldCount(), 1u) << "a late object is retired only in the late pass";
    late->flags |= MagicObject::kRestartPending;
    late->pendingVariant = 4;
    holder->UpdatePass(timer, MagicHolderComponent::kLatePass);
    EXPECT_EQ(late->variant, 4u);
    EXPECT_EQ(late->GetRestartCount(), 1u);
    EXPECT_EQ(late->flags & MagicObject::kRestartPending, 0u);
    EXPECT_EQ(holder->GetHeldCount(), 0u);
    EXPECT_EQ(late->GetElement(0), nullptr) << "its elements were released";
    EXPECT_TRUE(DestructionRequested()) << "the last object retired: the entity goes";
}

TEST_F(MagicHolderFixture, QueriesFindByCasterAndDistance)
{
    MagicHolderComponent* holder = MakeHolder();
    ASSERT_NE(holder, nullptr);
    const uint32_t none[] = {3, 7};
    EXPECT_EQ(holder->FindByCaster(1, none, 2), nullptr);
    holder->AddMagicObject(Object(2, 3));
    MagicObject* seven = Object(1, 7);
    seven->position.local = Vector3{5.0f, 0.0f, 0.0f};
    holder->AddMagicObject(seven);
    holder->AddMagicObject(Object(1, 3));
    EXPECT_EQ(holder->FindByCaster(1, none, 2), seven) << "the first of the caster in slot order";
    EXPECT_EQ(holder->FindByCaster(1, none, 0), nullptr);
    WorldPosition origin;
    EXPECT_FALSE(holder->IsAnyWithin(origin, 5.0f, 7, 0)) << "exactly 5 away is not within 5";
    EXPECT_TRUE(holder->IsAnyWithin(origin, 5.01f, 7, 0));
    EXPECT_FALSE(holder->IsAnyWithin(origin, 5.01f, 7, 2)) << "another variant";

    holder->Notify(42);
    EXPECT_EQ(elements[0]->GetLastKind(), MagicObject::kNotifyHolderMessage);
    EXPECT_EQ(elements[2]->GetLastValue(), 42);
}

}  // namespace magic_holder_test
