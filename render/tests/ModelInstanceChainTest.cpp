#include "render/ModelInstance.h"

#include <gtest/gtest.h>

#include "render/ModelResource.h"

TEST(ModelInstanceChainTest, RootQueriesAnswerForTheTopmostInstance)
{
    ModelResource* rootResource = new ModelResource();
    rootResource->headerValue = 12;
    ModelResource* childResource = new ModelResource();
    childResource->headerValue = 40;
    uint8_t rootData[64] = {};
    uint8_t childData[64] = {};

    ModelInstance root(rootResource);
    root.modelData = rootData;
    ModelInstance middle(childResource);
    middle.parent = &root;
    middle.modelData = childData;
    ModelInstance leaf(childResource);
    leaf.parent = &middle;

    EXPECT_EQ(&leaf.GetRootInstance(), &root);
    EXPECT_EQ(leaf.GetRootKind(), 12u);
    EXPECT_EQ(leaf.GetRootModelData(), rootData + 44);
    EXPECT_EQ(root.GetRootKind(), 12u) << "an instance without a parent is its own root";
    EXPECT_EQ(root.GetRootModelData(), rootData + 44);

    root.modelData = nullptr;
    EXPECT_EQ(leaf.GetRootModelData(), nullptr) << "a root without model data gives none";

    childResource->Release();
    rootResource->Release();
}

TEST(ModelInstanceChainTest, ALoopingChainEndsInsteadOfWalkingForEver)
{
    ModelInstance a;
    ModelInstance b;
    a.parent = &b;
    b.parent = &a;
    const ModelInstance& root = a.GetRootInstance();
    EXPECT_TRUE(&root == &a || &root == &b);
    EXPECT_EQ(a.GetRootKind(), 0u) << "no resource: kind 0";
}
