#include "host/kit/kit_shape.h"
#include "physics/ShapeTagCodec.h"
#include "physics/ShapeTagMap.h"

#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

namespace {

TEST(ShapeTagMap, InsertKeepsTheFirstValueAndGrowsOffInlineStorage)
{
    PhysicsTestModule module;
    auto* map = new ShapeTagMap();
    EXPECT_TRUE(map->Insert(3, 0x100));
    EXPECT_TRUE(map->Insert(3, 0x100));
    EXPECT_EQ(map->Count(), 1u);
    EXPECT_FALSE(map->Insert(3, 0x200));
    CollisionFilterWord w = 0;
    ASSERT_TRUE(map->Find(3, &w));
    EXPECT_EQ(w, 0x100u);
    EXPECT_FALSE(map->Find(300, &w));
    for (uint8_t k = 10; k < 20; ++k)
        ASSERT_TRUE(map->Insert(k, k * 16u));
    EXPECT_EQ(map->Count(), 11u);
    EXPECT_TRUE(map->IsInline());
    ASSERT_TRUE(map->Insert(20, 20 * 16u));
    EXPECT_FALSE(map->IsInline());
    for (uint8_t k = 10; k <= 20; ++k) {
        ASSERT_TRUE(map->Find(k, &w));
        EXPECT_EQ(w, k * 16u);
    }
    map->RemoveReference();
}

TEST(ShapeTagCodec, FilterWordsOfLeavesResourcesAndTriangles)
{
    PhysicsTestModule module;
    const kit::Vec4 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
    const int32_t triangle[] = {0, 1, 2};
    kit::ShapeRef mesh = kit::ShapeRef::Adopt(kit::MakeMesh(corners, 3, triangle, 1));
    kit::ShapeRef box = kit::ShapeRef::Adopt(kit::MakeBox({1, 1, 1}));
    box->SetUserData(MakeShapeUserData(9, 0x120));
    ShapeTagQueryContext select{1};

    DecodedShapeTag out;
    DecodeShapeTag(4, 7, 0, nullptr, mesh.Get(), nullptr, mesh.Get(), &out);
    EXPECT_EQ(out.filterWord, 0x3FFFFFF0u);  // a triangle without a parent
    EXPECT_EQ(out.material, 4);
    DecodeShapeTag(4, 7, 0, &select, box.Get(), nullptr, box.Get(), &out);
    EXPECT_EQ(out.filterWord, 0x120u);
    EXPECT_EQ(out.material, 7);

    kit::CompoundInstance instance;
    instance.shape = box.Get();
    kit::ShapeRef parent = kit::ShapeRef::Adopt(kit::MakeCompound(&instance, 1));
    parent->SetUserData(MakeShapeUserData(0, 0x450));
    DecodeShapeTag(4, 7, 0, nullptr, parent.Get(), parent.Get(), mesh.Get(), &out);
    EXPECT_EQ(out.filterWord, 0x450u | kFilterDisabled);
    DecodeShapeTag(4, 7, 1, nullptr, parent.Get(), parent.Get(), mesh.Get(), &out);
    EXPECT_EQ(out.filterWord, 0x450u);

    // A collision-resource compound maps its leaves' keys through its tag map.
    auto* map = new ShapeTagMap();
    ASSERT_TRUE(map->Insert(9, 0x990));
    parent->SetProperty(kCollisionResourceMarkerProperty, 1);
    parent->SetProperty(kShapeTagMapProperty, reinterpret_cast<uintptr_t>(map));
    DecodeShapeTag(4, 7, 1, nullptr, parent.Get(), parent.Get(), box.Get(), &out);
    EXPECT_EQ(out.filterWord, 0x990u);
    out.filterWord = 0x5;
    DecodeShapeTag(4, 7, 2, nullptr, parent.Get(), parent.Get(), box.Get(), &out);
    EXPECT_EQ(out.filterWord, 0x5u);  // left unchanged
    DecodeShapeTag(4, 7, 2, nullptr, parent.Get(), nullptr, parent.Get(), &out);
    EXPECT_EQ(out.filterWord, 0x450u);
    map->RemoveReference();
}

}  // namespace
