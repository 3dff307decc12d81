#include <gtest/gtest.h>

#include "entity/character/DetailLevelComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/OriginRows.h"
#include "world/StreamingLodSystem.h"

namespace {

class DetailLevelTest : public ::testing::Test {
protected:
    void SetUp() override { g_streamingLodSystem = CreateWorldObject<StreamingLodSystem>(); }
    void TearDown() override { DestroyWorldObject(g_streamingLodSystem); }

    static ComponentBuildContext Context(Entity& entity)
    {
        static EntityCreateInfo request;
        static OriginRows rows;
        return ComponentBuildContext{&entity, &request, &rows};
    }
};

TEST_F(DetailLevelTest, TheRecordFlagFollowsTheCategory)
{
    const struct {
        uint32_t originId;
        uint32_t flag;
    } cases[] = {
        {3, 0x100},         {4, 0},         {(1u << 24) | 5, 0x8}, {(2u << 24) | 5, 0x8}, {(3u << 24) | 5, 0x8},
        {(5u << 24) | 1, 0x100}, {(7u << 24) | 1, 0x2}, {(4u << 24) | 1, 0}, {(9u << 24) | 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetailLevelComponent::KindFlagOf(c.originId), c.flag) << std::hex << c.originId;
    }
    Entity entity(1, 3, nullptr);
    entity.SetFlags(0x200);
    DetailLevelComponent component;
    ASSERT_TRUE(component.Initialize(Context(entity)));
    ASSERT_NE(component.GetRecord(), nullptr);
    EXPECT_EQ(component.GetRecord()->flags, 0x100u | DetailLevelRecord::kEntityFlag200);
    EXPECT_EQ(component.GetRecord()->forcedLevel, -1);
    EXPECT_EQ(component.GetRecord()->entity, &entity);
}

TEST_F(DetailLevelTest, ShutdownStopsTheEvaluationButTheRecordLivesWithTheComponent)
{
    Entity entity(1, (1u << 24) | 5, nullptr);
    auto* component = new DetailLevelComponent;
    ASSERT_TRUE(component->Initialize(Context(entity)));
    DetailLevelRecord* record = component->GetRecord();
    EXPECT_EQ(g_streamingLodSystem->GetRecordCount(), 1u);
    EXPECT_EQ(record->GetReferenceCount(), 2u) << "the component's and the list's";
    component->Shutdown(&entity);
    EXPECT_EQ(g_streamingLodSystem->GetRecordCount(), 0u);
    EXPECT_EQ(record->GetReferenceCount(), 1u);
    EXPECT_EQ(record->flags, DetailLevelRecord::kCharacterRules) << "still readable";
    delete component;
}

TEST_F(DetailLevelTest, AComponentWithoutARecordChangesNothing)
{
    Entity entity(1, 3, nullptr);
    DetailLevelComponent first;
    ASSERT_TRUE(first.Initialize(Context(entity)));
    DetailLevelComponent none;
    none.Shutdown(&entity);
    EXPECT_EQ(g_streamingLodSystem->GetRecordCount(), 1u);
    EXPECT_EQ(g_streamingLodSystem->GetRecordAt(0), first.GetRecord());
}

}  // namespace
