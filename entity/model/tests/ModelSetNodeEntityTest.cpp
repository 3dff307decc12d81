#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/core/FadeComponent.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/model/BoneAttachTable.h"
#include "entity/model/ModelSetLocatorNode.h"
#include "entity/model/ModelSetModelNode.h"
#include "tools/content/TableWriter.h"
#include "vfx/LocatorEntryList.h"

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// A model node record (id 1) with two children: locators (kind 3012, ids 2 and 4, values 1011
// and 77) and a plain kind-2002 child (id 3) between them.
std::vector<uint8_t> ModelWithChildren()
{
    std::vector<uint8_t> bytes(512, 0);
    Put32(bytes, 0, 1001);
    Put32(bytes, 4, 1);
    Put32(bytes, 48, 100);  // child table at 100
    Put32(bytes, 52, 3);
    const int32_t kinds[3] = {3012, 2002, 3012};
    const int32_t ids[3] = {2, 3, 4};
    const int32_t values[3] = {1011, 0, 77};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t child = 128 + 128 * i;
        Put32(bytes, size_t(100 + 4 * i), child - 100);
        Put32(bytes, size_t(child), kinds[i]);
        Put32(bytes, size_t(child + 4), ids[i]);
        Put32(bytes, size_t(child + 72), values[i]);
    }
    return bytes;
}

class ModelSetNodeEntityTest : public entity_test::EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {int32_t(LocatorEntryList::kLocatorTable)};
        EntityFixture::SetUp();
        TableWriter locators(1);
        for (uint32_t value : {1011u, 77u}) {
            locators.AddRow({value}, TableWriter::Record({0}));
        }
        Fill(LocatorEntryList::kLocatorTable, locators);
        declaring.declare = {g_componentTypeIndex<ModelSetComponent>, g_componentTypeIndex<LocatorComponent>,
                             g_componentTypeIndex<FadeComponent>};
        entity = manager->CreateEntityNow(FreeRequest());
        ASSERT_NE(entity, nullptr);
        modelSet = entity->Get<ModelSetComponent>();
        locators_ = entity->Get<LocatorComponent>();
        fade = entity->Get<FadeComponent>();
        ASSERT_NE(modelSet, nullptr);
        ASSERT_NE(locators_, nullptr);
        ASSERT_NE(fade, nullptr);
    }
    void TearDown() override
    {
        if (modelSet != nullptr) {
            modelSet->ClearNodes();
        }
        EntityFixture::TearDown();
    }

    Entity* entity = nullptr;
    ModelSetComponent* modelSet = nullptr;
    LocatorComponent* locators_ = nullptr;
    FadeComponent* fade = nullptr;
};

TEST_F(ModelSetNodeEntityTest, TurningAModelNodeOffTurnsItsLocatorChildrenOffForTheSameReason)
{
    const std::vector<uint8_t> record = ModelWithChildren();
    const uint8_t* child = record.data() + 128;
    BoneAttachTable::Entry attach[1];
    ModelSetModelNode model(record.data(), entity->GetId(), attach, 1);
    ModelSetLocatorNode first(child, entity->GetId(), 5, 6);
    ModelSetNode plain(child + 128, entity->GetId());
    ModelSetLocatorNode second(child + 256, entity->GetId(), 0, 0);
    modelSet->AddNode(1, &model);
    modelSet->AddNode(2, &first);
    modelSet->AddNode(3, &plain);
    modelSet->AddNode(4, &second);
    EXPECT_EQ(first.GetLocatorValue(), 1011);

    fade->flags |= FadeComponent::kNoCentreLocator;
    model.SetOffReason(false, 6);
    EXPECT_EQ(first.GetOffReasons(), 1u << 6);
    EXPECT_EQ(second.GetOffReasons(), 1u << 6);
    EXPECT_EQ(plain.GetOffReasons(), 0u) << "only locator children follow";
    EXPECT_EQ(fade->flags & FadeComponent::kNoCentreLocator, 0u) << "locator 1011 clears the fade flag";

    model.SetOffReason(true, 6);
    EXPECT_TRUE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    LocatorEntryList& entries = locators_->GetEntryList();
    ASSERT_EQ(entries.GetCount(), 2u);
    const LocatorEntryList::Entry* started = entries.Find(1011, 5, 6);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->stopBits, 0);

    model.SetOffReason(false, 2);
    EXPECT_NE(entries.Find(1011, 5, 6)->stopBits, 0) << "off stops the entry";
    model.SetOffReason(true, 2);
    EXPECT_EQ(entries.GetCount(), 2u) << "the row's entry is reused";
    EXPECT_EQ(entries.Find(1011, 5, 6)->stopBits, 0);
    EXPECT_EQ(entries.Find(1011, 5, 6)->starts, 2u);
}

TEST_F(ModelSetNodeEntityTest, ALocatorValueWithoutATableRowStartsNothing)
{
    std::vector<uint8_t> record = ModelWithChildren();
    Put32(record, 128 + 72, 999);
    ModelSetLocatorNode node(record.data() + 128, entity->GetId(), 0, 0);
    node.SetOffReason(false, 0);
    node.SetOffReason(true, 0);
    EXPECT_EQ(locators_->GetEntryList().GetCount(), 0u);

    ModelSetLocatorNode stranger(record.data() + 128, entity->GetId() + 1000, 0, 0);
    stranger.SetOffReason(false, 0);  // no such entity: nothing happens
    EXPECT_FALSE(stranger.IsActive());
}

}  // namespace
