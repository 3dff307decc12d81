#include "entity/core/FadeComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entity/core/Entity.h"
#include "entity/core/FadeComponentManager.h"
#include "entity/core/ComponentTypeTable.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"

namespace {

// A render item with a fixed box (and the sphere around it) and a render object of its own.
class BoxItem final : public RenderItem {
public:
    BoxItem(const Vector3& min, const Vector3& max)
    {
        BoundingBox box{min, max};
        BoundingSphere sphere;
        BoundingSphere::FromBox(&sphere, box);
        SetBounds(sphere, box);
    }
    RenderObject* CreateRenderObject() override { return new RenderObject(1); }
};

// Entities and fade components owned by one test; dynamic entities carry entity flag 0x4.
class FadeFixture : public ::testing::Test {
protected:
    FadeComponent* Make(bool dynamic)
    {
        entities.push_back(std::make_unique<Entity>(EntityId(0x01000000u + entities.size()), 0x01000000u, nullptr));
        Entity* entity = entities.back().get();
        if (dynamic) {
            entity->SetFlags(kEntityFlag4);
        }
        entity->SetFlags(kEntityActive);
        components.push_back(std::make_unique<FadeComponent>());
        FadeComponent* fade = components.back().get();
        fade->SetEntity(entity);
        return fade;
    }
    BoxItem* Item(const Vector3& min, const Vector3& max)
    {
        items.push_back(std::make_unique<BoxItem>(min, max));
        return items.back().get();
    }
    void TearDown() override
    {
        for (auto& component : components) {
            component->Shutdown(component->GetEntity());
            for (auto& item : items) {
                component->RemoveRenderItem(item.get());
            }
        }
    }

    RenderScene scene;
    std::vector<std::unique_ptr<Entity>> entities;
    std::vector<std::unique_ptr<BoxItem>> items;
    std::vector<std::unique_ptr<FadeComponent>> components;
};

using FadeChannels = FadeFixture;
using FadeHierarchy = FadeFixture;
using FadeRegistration = FadeFixture;

TEST_F(FadeChannels, TheMostTransparentChannelWins)
{
    FadeComponent* fade = Make(true);
    fade->SetChannelAlpha(7, 0.8f);
    fade->FadeOutChannel(3, 1.0f);
    fade->UpdateFades(0.6f, false);
    EXPECT_NEAR(fade->GetChannel(3).current, 0.4f, 1e-5f);
    EXPECT_NEAR(fade->GetCombinedAlpha(), 0.4f, 1e-5f);
    fade->SetChannelAlpha(13, 0.0f);
    EXPECT_NEAR(fade->GetCombinedAlpha(), 0.4f, 1e-5f) << "channels past 12 are ignored";
}

TEST_F(FadeChannels, AFadeOutWhileFadingOutIsIgnoredAndAFadeInRestartsFromTheCurrentValue)
{
    FadeComponent* fade = Make(true);
    fade->FadeOutChannel(5, 1.0f);
    fade->UpdateFades(0.5f, false);
    fade->FadeOutChannel(5, 0.5f);
    EXPECT_FLOAT_EQ(fade->GetChannel(5).fade.duration, 1.0f) << "still the first fade out";
    fade->FadeInChannel(5, 0.5f);
    const FadeChannel& channel = fade->GetChannel(5);
    EXPECT_EQ(channel.fadingIn, 1);
    EXPECT_EQ(channel.fadingOut, 0);
    EXPECT_NEAR(channel.fade.start, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(channel.fade.end, 1.0f);
    fade->UpdateFades(0.5f, false);
    EXPECT_FLOAT_EQ(channel.current, 1.0f);
    EXPECT_EQ(channel.fadingIn, 0) << "an ended fade clears its flags";
}

TEST_F(FadeChannels, ZeroTimeSetsDynamicChannelsAndStaticEntitiesWriteTheirItems)
{
    FadeComponent* dynamic = Make(true);
    dynamic->FadeOutChannel(2, 0.0f);
    EXPECT_FLOAT_EQ(dynamic->GetChannel(2).current, 0.0f);
    FadeComponent* still = Make(false);
    BoxItem* item = Item(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    still->AddRenderItem(item, nullptr);
    still->FadeOutChannel(2, 0.0f);
    EXPECT_FLOAT_EQ(still->GetChannel(2).current, 1.0f) << "the channel is left alone";
    EXPECT_FLOAT_EQ(item->GetRenderObject()->GetOpacity(), 0.0f);
    still->SetChannelAlpha(2, 0.3f);
    EXPECT_FLOAT_EQ(item->GetRenderObject()->GetOpacity(), 0.3f);
}

TEST_F(FadeChannels, PulsesTurnTheFadeAroundAndEndOpaque)
{
    FadeComponent* fade = Make(true);
    fade->FadeOutChannel(4, 1.0f);
    fade->GetChannelForPulse(4).pulseCount = 2;
    fade->UpdateFades(1.0f, false);
    const FadeChannel& channel = fade->GetChannel(4);
    EXPECT_EQ(channel.fadingIn, 1) << "the first pulse fades back in";
    EXPECT_EQ(channel.pulseCount, 1);
    fade->UpdateFades(1.0f, false);
    EXPECT_FLOAT_EQ(channel.current, 1.0f);
    EXPECT_EQ(channel.pulseCount, 0);
    EXPECT_EQ(channel.fadingIn | channel.fadingOut, 0);
    fade->UpdateFades(1.0f, false);
    EXPECT_FLOAT_EQ(channel.current, 1.0f) << "nothing runs any more";
}

TEST_F(FadeHierarchy, HidingIsInheritedAndADirectShowKeepsTheInheritedHide)
{
    FadeComponent* parent = Make(true);
    FadeComponent* child = Make(true);
    FadeComponent* grandchild = Make(true);
    ASSERT_TRUE(parent->LinkChild(child));
    ASSERT_TRUE(child->LinkChild(grandchild));
    parent->SetVisible(false, false);
    EXPECT_NE(grandchild->flags & FadeComponent::kHiddenByAncestor, 0u);
    grandchild->SetVisible(true, false);
    EXPECT_TRUE(grandchild->IsHidden());
    parent->SetVisible(true, false);
    EXPECT_FALSE(grandchild->IsHidden());
}

TEST_F(FadeHierarchy, ChannelElevenCarriesTheParentsOpacityAcrossLinkAndUnlink)
{
    FadeComponent* parent = Make(true);
    FadeComponent* child = Make(true);
    parent->SetChannelAlpha(0, 0.5f);
    parent->SetVisible(false, false);
    parent->LinkChild(child);
    EXPECT_FLOAT_EQ(child->GetChannel(FadeComponent::kParentChannel).current, 0.5f);
    EXPECT_TRUE(child->IsHidden());
    parent->SetChannelAlpha(0, 0.25f);
    EXPECT_FLOAT_EQ(child->GetChannel(FadeComponent::kParentChannel).current, 0.25f);
    child->UpdateFades(1.0f, false);
    EXPECT_FLOAT_EQ(child->GetChannel(FadeComponent::kParentChannel).current, 0.25f);
    parent->UnlinkChild(child);
    EXPECT_FLOAT_EQ(child->GetChannel(FadeComponent::kParentChannel).current, 1.0f);
    EXPECT_FALSE(child->IsHidden());
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST_F(FadeHierarchy, APulseRunsOnUnderAParentAndAfterItsUnlink)
{
    FadeComponent* parent = Make(true);
    FadeComponent* child = Make(true);
    child->FadeOutChannel(4, 1.0f);
    child->GetChannelForPulse(4).pulseCount = 2;
    parent->LinkChild(child);
    const FadeChannel& channel = child->GetChannel(4);
    child->UpdateFades(1.0f, false);
    EXPECT_EQ(channel.pulseCount, 2) << "a linked child moves only with its parent";
    parent->UpdateFades(1.0f, false);
    EXPECT_EQ(channel.pulseCount, 1);
    EXPECT_EQ(channel.fadingIn, 1);
    parent->UnlinkChild(child);
    child->UpdateFades(1.0f, false);
    EXPECT_EQ(channel.pulseCount, 0) << "unlinked, the child runs its own pulse to the end";
    EXPECT_FLOAT_EQ(child->GetCombinedAlpha(), 1.0f);
}

TEST_F(FadeHierarchy, ANewParentTakesTheChildFromTheOldOneAndLoopsAreRefused)
{
    FadeComponent* first = Make(true);
    FadeComponent* second = Make(true);
    FadeComponent* child = Make(true);
    first->LinkChild(child);
    EXPECT_TRUE(second->LinkChild(child));
    EXPECT_TRUE(first->GetChildren().empty()) << "the old parent lets go";
    EXPECT_EQ(child->GetParent(), second);
    EXPECT_FALSE(child->LinkChild(second)) << "an ancestor cannot become a child";
    EXPECT_FALSE(child->LinkChild(child));
    EXPECT_TRUE(child->GetChildren().empty());
    second->SetVisible(false, false);
    second->UpdateFades(0.1f, false);  // ends: the hierarchy has no loop
    EXPECT_TRUE(child->IsHidden());
}

TEST_F(FadeRegistration, StaticEntitiesSplitIntoGridsBySize)
{
    const struct {
        uint32_t items;
        uint64_t cells;
    } cases[] = {{1024, 0}, {1025, 8}, {8192, 8}, {8193, 27}};
    for (const auto& c : cases) {
        FadeComponent* fade = Make(false);
        for (uint32_t i = 0; i < c.items; ++i) {
            const float x = static_cast<float>(i % 32) * 3.0f;
            const float z = static_cast<float>((i / 32) % 32) * 3.0f;
            const float y = static_cast<float>(i / 1024) * 3.0f;
            fade->AddRenderItem(Item(Vector3{x, y, z}, Vector3{x + 0.5f, y + 0.5f, z + 0.5f}), nullptr);
        }
        fade->RefreshBounds();
        fade->Register();
        EXPECT_EQ(fade->GetCellCount(), c.cells) << c.items;
        EXPECT_NE(fade->flags & FadeComponent::kRegistered, 0u);
        uint64_t placed = fade->GetMainCell().items.Size();
        for (uint64_t i = 0; i < fade->GetCellCount(); ++i) {
            placed += fade->GetCell(i)->items.Size();
        }
        EXPECT_EQ(placed, c.items) << "every item lands in a cell";
    }
}

TEST_F(FadeRegistration, LargeItemsStayInTheMainCellAndDynamicEntitiesAreNeverSplit)
{
    FadeComponent* fade = Make(false);
    BoxItem* large = Item(Vector3{0, 0, 0}, Vector3{60, 60, 60});
    fade->AddRenderItem(large, nullptr);
    for (uint32_t i = 0; i < 1100; ++i) {
        const float x = static_cast<float>(i % 100);
        fade->AddRenderItem(Item(Vector3{x, x, x}, Vector3{x + 0.1f, x + 0.1f, x + 0.1f}), nullptr);
    }
    fade->RefreshBounds();
    fade->Register();
    ASSERT_EQ(fade->GetCellCount(), 8u);
    EXPECT_EQ(large->listOwner, &fade->GetMainCell().items);
    EXPECT_NE(fade->GetMainCell().visibleItem, nullptr);
    FadeComponent* moving = Make(true);
    for (uint32_t i = 0; i < 2000; ++i) {
        const float x = static_cast<float>(i % 100);
        moving->AddRenderItem(Item(Vector3{x, 0, 0}, Vector3{x + 0.1f, 0.1f, 0.1f}), nullptr);
    }
    moving->RefreshBounds();
    moving->Register();
    EXPECT_EQ(moving->GetCellCount(), 0u);
    EXPECT_EQ(moving->GetMainCell().items.Size(), 2000u);
    ASSERT_NE(moving->GetMainCell().visibleItem, nullptr);
    EXPECT_TRUE(moving->GetMainCell().visibleItem->dynamic);
}

TEST_F(FadeRegistration, ItemsOnTheFarFaceAndOnAFlatAxisStayInsideTheGrid)
{
    FadeComponent* fade = Make(false);
    // Every item lies in the plane y = 0 (a flat axis); the point items sit on the far corner.
    BoxItem* corner = nullptr;
    for (uint32_t i = 0; i < 1500; ++i) {
        const float x = static_cast<float>(i % 100);
        BoxItem* item = i % 2 == 0 ? Item(Vector3{100, 0, 100}, Vector3{100, 0, 100})
                                   : Item(Vector3{x, 0, x}, Vector3{x + 0.1f, 0, x + 0.1f});
        corner = i == 0 ? item : corner;
        fade->AddRenderItem(item, nullptr);
    }
    fade->RefreshBounds();
    fade->Register();
    ASSERT_EQ(fade->GetCellCount(), 8u);
    uint64_t placed = fade->GetMainCell().items.Size();
    for (uint64_t i = 0; i < 8; ++i) {
        placed += fade->GetCell(i)->items.Size();
    }
    EXPECT_EQ(placed, 1500u);
    EXPECT_EQ(fade->GetCell(7)->items.Size(), 0u) << "y is flat: the upper layer stays empty";
    EXPECT_EQ(corner->listOwner, &fade->GetCell(1 + 2 * 2 * 1)->items) << "the far corner is the last cell of x and z";
}

TEST_F(FadeRegistration, BoundsBeforeAndAfterRegistrationAndRemovalKeepsTheVisibleItem)
{
    FadeComponent* fade = Make(false);
    BoxItem* item = Item(Vector3{1, 2, 3}, Vector3{4, 5, 6});
    fade->AddRenderItem(item, nullptr);
    fade->RefreshBounds();
    BoundingBox box;
    fade->GetBounds(&box);
    EXPECT_FLOAT_EQ(box.min.x, 1.0f);
    EXPECT_FLOAT_EQ(box.max.z, 6.0f);
    fade->Register();
    fade->GetBounds(&box);
    EXPECT_FLOAT_EQ(box.max.y, 5.0f);
    fade->RemoveRenderItem(item);
    EXPECT_EQ(fade->GetItemCount(), 0u);
    EXPECT_NE(fade->GetMainCell().visibleItem, nullptr) << "registration is one-way until shutdown";
    fade->Shutdown(fade->GetEntity());
    EXPECT_EQ(fade->GetMainCell().visibleItem, nullptr);
}

TEST_F(FadeRegistration, TheManagerRegistersQueuedComponentsAndListsOnlyMovingOnes)
{
    FadeComponentManager manager(kComponentTypeTable[1]);
    FadeComponent* still = Make(false);
    FadeComponent* moving = Make(true);
    for (FadeComponent* fade : {still, moving}) {
        fade->SetManager(&manager);
        fade->AddRenderItem(Item(Vector3{0, 0, 0}, Vector3{1, 1, 1}), nullptr);
        fade->QueueRegistration();
        EXPECT_NE(fade->flags & FadeComponent::kQueued, 0u);
    }
    EXPECT_EQ(manager.GetPendingList().size(), 2u);
    FadeComponent* other = Make(true);
    manager.DequeueComponent(other);
    EXPECT_EQ(manager.GetPendingList().size(), 2u) << "a component that is not queued changes nothing";
    manager.RunRegistration();
    EXPECT_TRUE(manager.GetPendingList().empty());
    EXPECT_EQ(still->GetListIndex(), -1) << "static components leave the update list";
    EXPECT_NE(moving->GetListIndex(), -1);
    EXPECT_NE(moving->flags & FadeComponent::kMoved, 0u);
    EXPECT_EQ(moving->lodLevel, 256u);
    moving->FadeOutChannel(1, 1.0f);
    manager.RunFades(0.25f);
    EXPECT_NEAR(moving->GetChannel(1).current, 0.75f, 1e-5f);
    manager.GetLiveList().Remove(moving);
}

TEST_F(FadeRegistration, HiddenOrInactiveOwnersAreNotVisibleAndOwnViewsCanBeExcluded)
{
    FadeComponent* fade = Make(true);
    fade->AddRenderItem(Item(Vector3{0, 0, 0}, Vector3{1, 1, 1}), nullptr);
    fade->Register();
    VisibleItem* item = fade->GetMainCell().visibleItem;
    ASSERT_NE(item, nullptr);
    VisibleItemView view;
    view.slot = 1;
    EXPECT_EQ(FadeComponentManager::VisibilityCallback(nullptr, *item, view, 0x5u), 0x5u);
    fade->flags |= FadeComponent::kExcludeOwnViews;
    view.cameraEntity = fade->GetEntity()->GetId();
    EXPECT_EQ(FadeComponentManager::VisibilityCallback(nullptr, *item, view, 0x5u), 0x1u);
    fade->SetVisible(false, false);
    EXPECT_EQ(FadeComponentManager::VisibilityCallback(nullptr, *item, view, 0x5u), 0u);
    fade->SetVisible(true, false);
    fade->GetEntity()->ClearFlags(kEntityActive);
    EXPECT_EQ(FadeComponentManager::VisibilityCallback(nullptr, *item, view, 0x5u), 0u);
}

}  // namespace

#include "entity/core/ComponentTypeTable.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/LocatorComponentManager.h"
#include "render/RenderObject.h"
#include "tools/content/TestTableSet.h"

namespace {

TEST_F(FadeRegistration, ADynamicEntityCentresOnLocator1011AndRemembersAMissingLocator)
{
    TestTableSet tables;
    ASSERT_TRUE(tables.Open({213}));
    TableWriter writer(1);
    writer.AddRow({1011}, TableWriter::Record({1011, 0, 0, 0}));
    ASSERT_TRUE(tables.Fill(213, writer));
    LocatorComponentManager locatorManager{kComponentTypeTable[40]};
    ASSERT_TRUE(locatorManager.Initialize());

    FadeComponent* fade = Make(true);
    auto* locators = static_cast<LocatorComponent*>(locatorManager.CreateComponent(fade->GetEntity()->GetId()));
    locators->SetEntity(fade->GetEntity());
    locators->Initialize(ComponentBuildContext{fade->GetEntity(), nullptr, nullptr});
    locators->flags |= LocatorComponent::kNoCarriedSearch;
    ASSERT_TRUE(locators->GetSet().Add(1011, nullptr, nullptr, Vector3{0, 1.5f, 0}, Vector3{}));
    fade->SetCentreSources(locators, nullptr);
    BoxItem* follower = Item(Vector3{-1, -1, -1}, Vector3{1, 1, 1});
    follower->itemFlags |= RenderItem::kFollowsCentre;
    fade->AddRenderItem(follower, nullptr);
    fade->RefreshBounds();
    fade->Register();
    EXPECT_FLOAT_EQ(fade->GetMainCell().sphere.centre.y, 1.5f);
    EXPECT_FLOAT_EQ(fade->GetMainCell().centreOffset.y, 1.5f);
    ASSERT_NE(follower->GetRenderObject(), nullptr);
    EXPECT_FLOAT_EQ(follower->GetRenderObject()->GetSphereCentre().y, 1.5f);
    EXPECT_EQ(fade->flags & (FadeComponent::kNoCentreLocator | FadeComponent::kNoCentreNode), 0u);

    FadeComponent* bare = Make(true);
    bare->AddRenderItem(Item(Vector3{0, 0, 0}, Vector3{2, 2, 2}), nullptr);
    bare->RefreshBounds();
    bare->Register();
    EXPECT_NE(bare->flags & FadeComponent::kNoCentreLocator, 0u);
    EXPECT_NE(bare->flags & FadeComponent::kNoCentreNode, 0u);
    EXPECT_FLOAT_EQ(bare->GetMainCell().sphere.centre.x, 1.0f) << "without a centre the bounds stay";
    fade->Shutdown(fade->GetEntity());
    locatorManager.Release();
}

}  // namespace

#include "entity/core/FadeComponentManager.h"
#include "platform/core/DeltaTimer.h"
#include "world/StreamingLodSystem.h"

namespace {

TEST_F(FadeRegistration, TheWaitStepEvaluatesTheDetailLevelsThroughTheFadeProbe)
{
    StreamingLodSystem lods;
    g_streamingLodSystem = &lods;
    {
        FadeComponentManager manager(kComponentTypeTable[1]);
        ASSERT_TRUE(manager.Initialize());
        FadeComponent* shown = Make(false);
        FadeComponent* hidden = Make(false);
        hidden->flags |= FadeComponent::kHidden;
        DetailLevelRecord* a = lods.CreateRecord(shown->GetEntity(), shown, nullptr, false);
        DetailLevelRecord* b = lods.CreateRecord(hidden->GetEntity(), hidden, nullptr, false);
        DeltaTimer timer;
        manager.WaitForJobs(timer);
        EXPECT_NE(a->flags & DetailLevelRecord::kVisible, 0u);
        EXPECT_EQ(b->flags & DetailLevelRecord::kVisible, 0u);
        lods.Shutdown();
        a->Release();
        b->Release();
        manager.Release();
    }
    g_streamingLodSystem = nullptr;
}

}  // namespace
