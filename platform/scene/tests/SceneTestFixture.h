#pragma once
// A small scene-node pool for one test, destroyed afterwards; helpers to build trees.
#include <gtest/gtest.h>

#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SceneNodePoolParameters parameters;
        parameters.capacity = 1024;
        ASSERT_TRUE(SceneNodePool::Create(parameters));
        pool = SceneNodePool::Get();
    }
    void TearDown() override { SceneNodePool::Destroy(); }

    SceneNode* Make(SceneNode* parent = nullptr, bool translationOnly = false) {
        SceneNode* node = pool->CreateNode(translationOnly ? 1 : 0);
        EXPECT_NE(node, nullptr);
        if (parent != nullptr) {
            AttachSceneNode(parent, node);
        }
        return node;
    }
    static void Place(SceneNode* node, float x, float y, float z, float rx = 0, float ry = 0, float rz = 0, float s = 1) {
        const float p[3] = {x, y, z};
        const float r[3] = {rx, ry, rz};
        node->SetLocalTransform(p, r, s);
    }

    SceneNodePool* pool = nullptr;
};

inline void ExpectMatrixNear(const Matrix44& a, const Matrix44& b, float tolerance = 1e-4f) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
        }
    }
}
