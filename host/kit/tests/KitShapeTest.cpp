#include "host/kit/kit_shape.h"

#include "host/kit/tests/KitTestNumbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kit {
namespace {

class FlatSource final : public HeightSource {
public:
    int Columns() const override { return 4; }
    int Rows() const override { return 3; }
    float Height(int, int) const override { return 2.0f; }
    float MinHeight() const override { return 2.0f; }
    float MaxHeight() const override { return 2.0f; }
};

TEST(KitShape, FactoriesRefuseOutOfRange)
{
    const Vec4 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vec4 bad[2] = {{0, 0, 0}, {kNaN, 0, 0}};
    const int32_t indices[3] = {0, 1, 3};
    EXPECT_EQ(MakeBox(Vec4(1, 0, 1)), nullptr);
    EXPECT_EQ(MakeBox(Vec4(1, kNaN, 1)), nullptr);
    EXPECT_EQ(MakeSphere(-1.0f), nullptr);
    EXPECT_EQ(MakeSphere(kNaN), nullptr);
    EXPECT_EQ(MakeCapsule(Vec4(0, -1, 0), Vec4(0, 1, 0), 0.0f), nullptr);
    EXPECT_EQ(MakeConvex(bad, 2, 0.0f), nullptr);
    EXPECT_EQ(MakeConvex(points, 0, 0.0f), nullptr);
    EXPECT_EQ(MakeConvex(points, 3, -0.1f), nullptr);
    EXPECT_EQ(MakeMesh(points, 3, indices, 1), nullptr);  // index 3 is out of range

    ShapeRef box = ShapeRef::Adopt(MakeBox(Vec4(1, 1, 1)));
    std::vector<CompoundInstance> many(256, CompoundInstance{box.Get(), QsTransform::Identity(), 0});
    EXPECT_EQ(MakeCompound(many.data(), 256), nullptr);
    ShapeRef full = ShapeRef::Adopt(MakeCompound(many.data(), 255));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->ChildCount(), 255);
    EXPECT_EQ(MakeCompound(many.data(), 0), nullptr);
}

TEST(KitShape, KindsAndFlags)
{
    ShapeRef centred = ShapeRef::Adopt(MakeCapsule(Vec4(0, -1, 0), Vec4(0, 1, 0), 0.5f));
    ShapeRef slanted = ShapeRef::Adopt(MakeCapsule(Vec4(0, 0, 0), Vec4(1, 1, 0), 0.5f));
    ASSERT_TRUE(centred && slanted);
    EXPECT_EQ(centred->Type(), ShapeType::Capsule);
    EXPECT_EQ(slanted->Type(), ShapeType::MultiSphere);
    EXPECT_TRUE(slanted->IsConvex());
    const ShapeBounds b = slanted->Bounds(QsTransform::Identity());
    // Bounds are conservative: they hold the shape and exceed it by at most the native margin.
    EXPECT_LE(b.min.x, -0.5f);
    EXPECT_GE(b.min.x, -0.55f);
    EXPECT_GE(b.max.x, 1.5f);
    EXPECT_LE(b.max.x, 1.55f);

    FlatSource source;
    ShapeRef field = ShapeRef::Adopt(MakeHeightField(source, Vec4(2, 1, 3)));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->Flags(), kShapeIsComposite);
    // Grid sample (0, 0) sits at the origin.
    const ShapeBounds fb = field->Bounds(QsTransform::Identity());
    EXPECT_NEAR(fb.min.x, 0.0f, 0.1f);
    EXPECT_NEAR(fb.max.x, 6.0f, 0.1f);
    EXPECT_NEAR(fb.max.z, 6.0f, 0.1f);
    EXPECT_NEAR(fb.min.y, 2.0f, 0.1f);

    ShapeRef quad;
    const Vec4 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    quad = ShapeRef::Adopt(MakeQuad(corners));
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->HullVertices().size(), 4u);
    EXPECT_GE(quad->Bounds(QsTransform::Identity()).max.y, kQuadRadius);
    EXPECT_LE(quad->Bounds(QsTransform::Identity()).max.y, kQuadRadius + 0.05f);

    quad->SetProperty(7, 99);
    uint64_t value = 0;
    EXPECT_TRUE(quad->GetProperty(7, &value));
    EXPECT_EQ(value, 99u);
    EXPECT_FALSE(quad->GetProperty(8, &value));
}

// Hands blocks back into a list, as a pool would.
struct BlockReturns {
    static void Release(void* context, void* block, size_t size)
    {
        auto* self = static_cast<BlockReturns*>(context);
        self->blocks.push_back(block);
        self->sizes.push_back(size);
    }
    std::vector<void*> blocks;
    std::vector<size_t> sizes;
};

TEST(KitShape, PrimitivesInACallersBlockMatchHeapShapesAndGiveTheBlockBack)
{
    alignas(16) static unsigned char storage[3][kShapeBlockSize];
    BlockReturns returns;
    auto block = [&](int i) { return ShapeBlock{storage[i], kShapeBlockSize, &BlockReturns::Release, &returns}; };

    Shape* box = MakeBox(Vec4(1, 2, 3), block(0));
    Shape* sphere = MakeSphere(0.5f, Vec4(0, 1, 0), block(1));
    Shape* capsule = MakeCapsule(Vec4(0, 0, 0), Vec4(1, 1, 0), 0.25f, block(2));
    ASSERT_TRUE(box && sphere && capsule);
    EXPECT_EQ(static_cast<void*>(box), storage[0]);
    EXPECT_TRUE(box->InBlock());
    EXPECT_EQ(capsule->Type(), ShapeType::MultiSphere);

    ShapeRef heapBox = ShapeRef::Adopt(MakeBox(Vec4(1, 2, 3)));
    ShapeRef heapSphere = ShapeRef::Adopt(MakeSphere(0.5f, Vec4(0, 1, 0)));
    ShapeRef heapCapsule = ShapeRef::Adopt(MakeCapsule(Vec4(0, 0, 0), Vec4(1, 1, 0), 0.25f));
    const QsTransform at = QsTransform::Make(Vec4(3, 0, 0), Quat::FromAxisAngle(Vec4(0, 0, 1), 0.5f));
    const std::pair<const Shape*, const Shape*> pairs[] = {
        {box, heapBox.Get()}, {sphere, heapSphere.Get()}, {capsule, heapCapsule.Get()}};
    for (const auto& [inBlock, onHeap] : pairs) {
        const ShapeBounds a = inBlock->Bounds(at);
        const ShapeBounds b = onHeap->Bounds(at);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(a.min[axis], b.min[axis]);
            EXPECT_FLOAT_EQ(a.max[axis], b.max[axis]);
        }
    }
    // The sphere's centre moves its bounds: 0.5 about (3, 0, 0) + rotated (0, 1, 0).
    const ShapeBounds sb = sphere->Bounds(QsTransform::Make(Vec4(3, 0, 0), Quat()));
    EXPECT_NEAR(sb.min.y, 0.5f, 0.05f);
    EXPECT_NEAR(sb.max.y, 1.5f, 0.05f);

    // A compound holds its own reference: the block comes back only when both are gone.
    CompoundInstance instance{box, QsTransform::Identity(), 1};
    Shape* compound = MakeCompound(&instance, 1);
    ASSERT_NE(compound, nullptr);
    box->RemoveReference();
    sphere->RemoveReference();
    EXPECT_EQ(returns.blocks, std::vector<void*>({storage[1]}));
    compound->RemoveReference();
    EXPECT_EQ(returns.blocks, (std::vector<void*>{storage[1], storage[0]}));
    EXPECT_EQ(returns.sizes, (std::vector<size_t>{kShapeBlockSize, kShapeBlockSize}));

    // The destroy-only form leaves the block with its owner, whatever references remain.
    capsule->AddReference();
    DestroyShapeInBlock(capsule);
    EXPECT_EQ(returns.blocks.size(), 2u);
    DestroyShapeInBlock(heapBox.Get());  // not a block shape: nothing happens
    EXPECT_EQ(heapBox->ReferenceCount(), 1);
}

TEST(KitShape, BlockFactoriesRefuseUnusableBlocks)
{
    alignas(16) static unsigned char storage[kShapeBlockSize + 16];
    BlockReturns returns;
    const ShapeBlock small{storage, kShapeBlockSize - 1, &BlockReturns::Release, &returns};
    const ShapeBlock misaligned{storage + 8, kShapeBlockSize, &BlockReturns::Release, &returns};
    const ShapeBlock missing{nullptr, kShapeBlockSize, &BlockReturns::Release, &returns};
    const ShapeBlock good{storage, kShapeBlockSize, &BlockReturns::Release, &returns};
    for (const ShapeBlock& b : {small, misaligned, missing}) {
        EXPECT_EQ(MakeBox(Vec4(1, 1, 1), b), nullptr);
        EXPECT_EQ(MakeSphere(1.0f, Vec4(), b), nullptr);
        EXPECT_EQ(MakeCapsule(Vec4(0, -1, 0), Vec4(0, 1, 0), 0.5f, b), nullptr);
    }
    EXPECT_EQ(MakeBox(Vec4(1, -1, 1), good), nullptr);
    EXPECT_EQ(MakeSphere(1.0f, Vec4(kNaN, 0, 0), good), nullptr);
    EXPECT_EQ(MakeCapsule(Vec4(0, -1, 0), Vec4(0, 1, 0), 0.0f, good), nullptr);
    EXPECT_TRUE(returns.blocks.empty());
}

TEST(KitShape, ScaledCompoundChildrenLeaveSharedShapesAlone)
{
    ShapeRef box = ShapeRef::Adopt(MakeBox(Vec4(1, 1, 1)));
    ShapeRef sphere = ShapeRef::Adopt(MakeSphere(1.0f));
    box->SetUserData(0x1234);
    CompoundInstance in[2];
    in[0] = {box.Get(), QsTransform::Make(Vec4(5, 0, 0), Quat(), Vec4(2, 3, 4)), 11};
    in[1] = {sphere.Get(), QsTransform::Make(Vec4(-5, 0, 0), Quat(), Vec4(1, 3, 2)), 12};
    ShapeRef compound = ShapeRef::Adopt(MakeCompound(in, 2));
    ASSERT_TRUE(compound);
    // The shared box keeps its size; the compound's child is the scaled copy.
    EXPECT_NEAR(box->Bounds(QsTransform::Identity()).max.x, 1.0f, 1e-4f);
    const ShapeBounds b = compound->Bounds(QsTransform::Identity());
    EXPECT_NEAR(b.max.x, 7.0f, 1e-3f);
    EXPECT_NEAR(b.max.z, 4.0f, 1e-3f);
    EXPECT_NEAR(b.min.x, -8.0f, 1e-3f);  // the sphere takes the largest axis, 3
    EXPECT_EQ(compound->Child(0)->UserData(), 0x1234u);
    EXPECT_EQ(compound->ChildTag(1), 12);
    EXPECT_TRUE(compound->Rebuild());
    EXPECT_NEAR(compound->Bounds(QsTransform::Identity()).max.x, 7.0f, 1e-3f);

    ShapeKey inner = 0;
    EXPECT_EQ(GetLeaf(*compound, (1 << kShapeKeyChildShift) | kShapeKeyChildMask, &inner), compound->Child(1));
    EXPECT_EQ(inner, kInvalidShapeKey);
    EXPECT_EQ(GetLeaf(*compound, 2 << kShapeKeyChildShift), nullptr);
    EXPECT_EQ(GetLeaf(*box, kInvalidShapeKey), box.Get());
}

TEST(KitShape, BoxFacesAreOutwardAndCounterClockwise)
{
    ShapeRef box = ShapeRef::Adopt(MakeBox(Vec4(1, 2, 3)));
    BoxFace faces[6];
    ASSERT_TRUE(BoxFaces(*box, faces));
    for (const BoxFace& f : faces) {
        const Vec4 n(f.plane.x, f.plane.y, f.plane.z);
        for (const Vec4& c : f.corners)
            EXPECT_NEAR(n.Dot3(c) + f.plane.w, 0.0f, 1e-5f);
        const Vec4 winding = (f.corners[1] - f.corners[0]).Cross(f.corners[2] - f.corners[1]);
        EXPECT_GT(winding.Dot3(n), 0.0f);
    }
    EXPECT_FLOAT_EQ(faces[2].plane.y, 1.0f);
    EXPECT_FLOAT_EQ(faces[2].plane.w, -2.0f);
    ShapeRef sphere = ShapeRef::Adopt(MakeSphere(1.0f));
    EXPECT_FALSE(BoxFaces(*sphere, faces));
}

}  // namespace
}  // namespace kit
