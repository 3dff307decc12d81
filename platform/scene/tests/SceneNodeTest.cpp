#include "platform/scene/SceneNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/tests/SceneTestFixture.h"

namespace {

class SceneNodeTest : public SceneFixture {
protected:
    // A world root with two translation-only sector nodes at (100, 0, 0) and (0, 0, 50).
    void MakeSectors(SceneNode** world, SceneNode** a, SceneNode** b) {
        *world = Make();
        *a = Make(*world, true);
        *b = Make(*world, true);
        Place(*a, 100, 0, 0);
        Place(*b, 0, 0, 50);
    }
};

std::vector<SceneNode*> Children(SceneNode* parent) {
    std::vector<SceneNode*> result;
    SceneNode* first = parent->GetFirstChild();
    for (SceneNode* child = first; child != nullptr;) {
        result.push_back(child);
        child = child->GetNextSibling();
        if (child == first) {
            break;
        }
    }
    return result;
}

TEST_F(SceneNodeTest, NewNodeIsIdentityUnlinkedAndClean) {
    SceneNode* node = Make();
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->GetFirstChild(), nullptr);
    EXPECT_EQ(node->GetNextSibling(), node);
    EXPECT_EQ(node->GetDepth(), 0u);
    EXPECT_FALSE(pool->IsDirty(node));
    EXPECT_EQ(node->ReferenceCount(), 1);
    ExpectMatrixNear(node->GetCachedWorldMatrix(), Matrix44::Identity());
    EXPECT_EQ(node->GetScale(), 1.0f);
    EXPECT_TRUE(pool->CreateNode(1)->IsTranslationOnly());
}

TEST_F(SceneNodeTest, ChildrenFormARingAndDetachKeepsItClosed) {
    SceneNode* parent = Make();
    SceneNode* a = Make(parent);
    SceneNode* b = Make(parent);
    SceneNode* c = Make(parent);
    EXPECT_EQ(Children(parent), (std::vector<SceneNode*>{a, b, c}));
    EXPECT_EQ(a->GetPreviousSibling(), c) << "the first child's previous sibling is the last child";
    EXPECT_EQ(a->GetDepth(), 1u);
    EXPECT_TRUE(pool->IsDirty(a));

    a->Detach();
    EXPECT_EQ(parent->GetFirstChild(), b);
    EXPECT_EQ(Children(parent), (std::vector<SceneNode*>{b, c}));
    EXPECT_EQ(b->GetPreviousSibling(), c);
    EXPECT_EQ(c->GetNextSibling(), b);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetDepth(), 0u);

    c->Detach();
    EXPECT_EQ(Children(parent), (std::vector<SceneNode*>{b}));
    EXPECT_EQ(b->GetNextSibling(), b) << "an only child points at itself";
    b->Detach();
    EXPECT_EQ(parent->GetFirstChild(), nullptr);

    // Re-attaching moves a node to the end of its new parent's ring.
    AttachSceneNode(parent, c);
    AttachSceneNode(parent, a);
    AttachSceneNode(parent, c);
    EXPECT_EQ(Children(parent), (std::vector<SceneNode*>{a, c}));
    AttachSceneNode(parent, nullptr);  // ignored
}

TEST_F(SceneNodeTest, SettersMarkDirtyOnlyAboveTheEpsilon) {
    struct Case {
        const char* name;
        float delta;
        bool dirty;
    };
    for (const Case c : {Case{"no change", 0.0f, false}, Case{"below epsilon", 1e-8f, false}, Case{"a real move", 1e-3f, true}}) {
        SceneNode* node = Make();
        Place(node, 1, 2, 3, 0.1f, 0.2f, 0.3f, 2);
        pool->UpdateDirtyNodes();
        ASSERT_FALSE(pool->IsDirty(node));
        const float p[3] = {1 + c.delta, 2, 3};
        node->SetPosition(p);
        EXPECT_EQ(pool->IsDirty(node), c.dirty) << c.name << " position";
        pool->UpdateDirtyNodes();
        const float r[3] = {0.1f, 0.2f + c.delta, 0.3f};
        node->SetRotation(r);
        EXPECT_EQ(pool->IsDirty(node), c.dirty) << c.name << " rotation";
        pool->UpdateDirtyNodes();
        node->SetLocalTransform(p, r, 2.0f + c.delta);
        EXPECT_EQ(pool->IsDirty(node), c.dirty) << c.name << " scale";
    }
}

TEST_F(SceneNodeTest, CachedMatricesOfFullAndTranslationOnlyChildren) {
    SceneNode* root = Make();
    SceneNode* parent = Make(root);
    Place(parent, 10, 0, 0, 0, 0, 1.5707963f, 2);  // quarter turn about Z, scale 2
    SceneNode* full = Make(parent);
    SceneNode* translationOnly = Make(parent, true);
    Place(full, 1, 0, 0);
    Place(translationOnly, 1, 0, 0, 0.7f, 0.1f, 0.2f, 5);  // rotation and scale ignored
    pool->UpdateDirtyNodes();

    const Matrix44& world = full->GetCachedWorldMatrix();
    // (1, 0, 0) turned a quarter about Z is (0, 1, 0), scaled by 2, then moved by (10, 0, 0).
    EXPECT_NEAR(world.m[3][0], 10, 1e-4);
    EXPECT_NEAR(world.m[3][1], 2, 1e-4);
    const Matrix44& t = translationOnly->GetCachedWorldMatrix();
    EXPECT_NEAR(t.m[3][0], 11, 1e-4) << "the position is added in world axes, unrotated and unscaled";
    EXPECT_NEAR(t.m[3][1], 0, 1e-4);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(t.m[r][c], parent->GetCachedWorldMatrix().m[r][c]) << "the parent's basis";
        }
    }
    // The links in the fourth lanes survived the recomputation.
    EXPECT_EQ(full->GetParent(), parent);
    EXPECT_EQ(parent->GetFirstChild(), full);
}

TEST_F(SceneNodeTest, DirtyRootRefreshesEveryDescendantOnce) {
    SceneNode* root = Make();
    SceneNode* child = Make(root);
    SceneNode* grandchild = Make(child);
    SceneNode* other = Make();
    Place(child, 0, 5, 0);
    Place(grandchild, 0, 0, 7);
    Place(root, 100, 0, 0);  // a root's cache is never computed from its local values
    pool->UpdateDirtyNodes();
    EXPECT_TRUE(pool->WasUpdated(root));
    EXPECT_TRUE(pool->WasUpdated(child));
    EXPECT_TRUE(pool->WasUpdated(grandchild));
    EXPECT_FALSE(pool->WasUpdated(other));
    EXPECT_FALSE(pool->IsDirty(grandchild));
    ExpectMatrixNear(root->GetCachedWorldMatrix(), Matrix44::Identity());
    EXPECT_NEAR(grandchild->GetCachedWorldMatrix().m[3][1], 5, 1e-5);
    EXPECT_NEAR(grandchild->GetCachedWorldMatrix().m[3][2], 7, 1e-5);

    // The next update starts from a clear updated set.
    pool->UpdateDirtyNodes();
    EXPECT_FALSE(pool->WasUpdated(root));
    EXPECT_FALSE(pool->WasUpdated(grandchild));
    for (uint32_t w = 0; w < pool->GetDirtyGroupSet().WordCount(); ++w) {
        EXPECT_EQ(pool->GetDirtyGroupSet().Words()[w], 0u);
    }
}

TEST_F(SceneNodeTest, AttachingASubtreeFixesDepthsNowAndBelowAtTheUpdate) {
    SceneNode* root = Make();
    SceneNode* mid = Make(root);
    SceneNode* subtree = Make();
    SceneNode* leaf = Make(subtree);
    AttachSceneNode(mid, subtree);
    EXPECT_EQ(subtree->GetDepth(), 2u);
    EXPECT_EQ(leaf->GetDepth(), 1u) << "descendants follow at the next update";
    pool->UpdateDirtyNodes();
    EXPECT_EQ(leaf->GetDepth(), 3u);
}

TEST_F(SceneNodeTest, NodesDeeperThanSixtyThreeLevelsStayDirtyWithoutADirtyAncestor) {
    std::vector<SceneNode*> chain{Make()};
    for (int depth = 1; depth <= 66; ++depth) {
        chain.push_back(Make(chain.back()));
    }
    pool->UpdateDirtyNodes();
    EXPECT_EQ(chain[66]->GetDepth(), 66u);
    EXPECT_FALSE(pool->IsDirty(chain[66])) << "refreshed through its dirty ancestors";

    Place(chain[64], 1, 0, 0);
    Place(chain[63], 1, 0, 0);
    Place(chain[65], 1, 0, 0);
    pool->UpdateDirtyNodes();
    EXPECT_FALSE(pool->IsDirty(chain[63]));
    EXPECT_FALSE(pool->IsDirty(chain[65])) << "below a dirty node of depth 63";

    Place(chain[65], 2, 0, 0);
    pool->UpdateDirtyNodes();
    EXPECT_TRUE(pool->IsDirty(chain[65])) << "depth 65 with clean ancestors is never visited";
    EXPECT_FALSE(pool->WasUpdated(chain[65]));
}

TEST_F(SceneNodeTest, ReparentKeepingTheWorldTransform) {
    SceneNode *world, *sectorA, *sectorB;
    MakeSectors(&world, &sectorA, &sectorB);
    SceneNode* entity = Make(sectorA);
    Place(entity, 1, 2, 3, 0.3f, 0.2f, 0.1f, 1.5f);

    entity->SetParentKeepWorld(sectorA);
    EXPECT_EQ(entity->GetParent(), sectorA) << "the current parent: nothing happens";

    // Between translation-only sibling sectors only the position changes.
    entity->SetParentKeepWorld(sectorB);
    EXPECT_EQ(entity->GetParent(), sectorB);
    EXPECT_NEAR(entity->GetPosition()[0], 101, 1e-4);
    EXPECT_NEAR(entity->GetPosition()[1], 2, 1e-4);
    EXPECT_NEAR(entity->GetPosition()[2], -47, 1e-4);
    EXPECT_FLOAT_EQ(entity->GetRotation()[0], 0.3f);
    EXPECT_FLOAT_EQ(entity->GetScale(), 1.5f);
    EXPECT_TRUE(pool->IsDirty(entity));

    // Under a rotated, scaled parent the composed world transform is kept.
    SceneNode* turned = Make(world);
    Place(turned, 5, -3, 2, 0.4f, -0.9f, 1.2f, 2.0f);
    Matrix44 before = Matrix44::Identity();
    entity->GetWorldMatrix(&before);
    entity->SetParentKeepWorld(turned);
    Matrix44 after = Matrix44::Identity();
    entity->GetWorldMatrix(&after);
    ExpectMatrixNear(before, after, 1e-3f);
    EXPECT_NEAR(entity->GetScale(), 0.75f, 1e-5);

    // A node without parent only attaches.
    SceneNode* loose = Make();
    Place(loose, 9, 9, 9);
    loose->SetParentKeepWorld(turned);
    EXPECT_EQ(loose->GetParent(), turned);
    EXPECT_FLOAT_EQ(loose->GetPosition()[0], 9);
}

TEST_F(SceneNodeTest, OffsetsBetweenNodesAndTheWorldMatrixChain) {
    SceneNode *world, *sectorA, *sectorB;
    MakeSectors(&world, &sectorA, &sectorB);
    SceneNode* a = Make(sectorA);
    SceneNode* b = Make(sectorB);
    Place(a, 1, 1, 1);
    Place(b, 2, 2, 2);
    float offset[3];
    a->GetOffsetFrom(offset, a);
    EXPECT_EQ(offset[0], 0.0f);
    EXPECT_EQ(offset[1], 0.0f);
    EXPECT_EQ(offset[2], 0.0f);
    a->GetOffsetFrom(offset, b);
    EXPECT_NEAR(offset[0], 99, 1e-4);
    EXPECT_NEAR(offset[1], -1, 1e-4);
    EXPECT_NEAR(offset[2], -51, 1e-4);
    // Unrelated trees: both chains run to their roots.
    SceneNode* lone = Make();
    Place(lone, 7, 0, 0);
    a->GetOffsetFrom(offset, lone);
    EXPECT_NEAR(offset[0], 94, 1e-4);

    // The chain update gives a current cache before the frame's update, leaving dirty bits.
    a->UpdateWorldMatrixChain();
    EXPECT_NEAR(a->GetCachedWorldMatrix().m[3][0], 101, 1e-4);
    EXPECT_TRUE(pool->IsDirty(a));
    EXPECT_FALSE(pool->WasUpdated(a));
}

TEST_F(SceneNodeTest, ReleasingAParentLeavesItsChildrenAsRoots) {
    SceneNode* parent = Make();
    SceneNode* holder = Make();
    AttachSceneNode(holder, parent);
    SceneNode* a = Make(parent);
    SceneNode* b = Make(parent);
    Place(a, 3, 0, 0);
    pool->UpdateDirtyNodes();
    const Matrix44 cached = a->GetCachedWorldMatrix();
    const uint32_t inUse = pool->GetNodesInUse();

    parent->AddRef();
    parent->Release();
    EXPECT_EQ(a->GetParent(), parent) << "a reference remains";
    parent->Release();  // no deferred release queue here: destroyed at once
    EXPECT_EQ(pool->GetNodesInUse(), inUse - 1);
    EXPECT_EQ(holder->GetFirstChild(), nullptr);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(a->GetNextSibling(), b) << "the children keep their ring";
    EXPECT_FLOAT_EQ(a->GetPosition()[0], 3);
    ExpectMatrixNear(a->GetCachedWorldMatrix(), cached);
    // The freed block is handed out again.
    EXPECT_NE(Make(), nullptr);
    EXPECT_EQ(pool->GetNodesInUse(), inUse);
}

}  // namespace
