#include "host/kit/kit_shape.h"
#include "physics/CollisionResource.h"
#include "physics/HeightFieldGeometry.h"
#include "physics/HeightSampleSource.h"
#include "physics/PrimitiveShapeCache.h"
#include "physics/ShapeBuilder.h"
#include "platform/core/Matrix44.h"

#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include "platform/core/Matrix44.h"

#include <cmath>

namespace {

class FlatSource final : public HeightSampleSource {
public:
    FlatSource(int32_t columns, int32_t rows) : m_columns(columns), m_rows(rows) {}
    bool QueryCell(int32_t c, int32_t r, float h[4], uint32_t* attribute) const override
    {
        h[0] = h[1] = h[2] = h[3] = 1.0f;
        *attribute = static_cast<uint32_t>(c * 1000 + r);
        return true;
    }
    void GetResolution(int32_t* c, int32_t* r) const override
    {
        *c = m_columns;
        *r = m_rows;
    }
    void GetHeightRange(float* lo, float* hi) const override
    {
        *lo = 0.0f;
        *hi = 2.0f;
    }
    void GetBlockRange(int32_t, int32_t, float* lo, float* hi) const override
    {
        *lo = 1.0f;
        *hi = 1.0f;
    }

private:
    int32_t m_columns, m_rows;
};

// Answers every request with a box of its own and records which road it was asked by.
class FakeProvider final : public CollisionShapeProvider {
public:
    kit::Shape* CreateCachedShape(CollisionFilterWord word, const BodyShapeDesc&, ShapeBuilder&) override
    {
        cachedWord = word;
        return kit::MakeBox({1, 1, 1});
    }
    kit::Shape* CreateShape(CollisionFilterWord word, const BodyShapeDesc&) override
    {
        plainWord = word;
        return kit::MakeBox({2, 2, 2});
    }
    CollisionFilterWord cachedWord = 0;
    CollisionFilterWord plainWord = 0;
};

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        builder = ShapeBuilder::Create();
        ASSERT_NE(builder, nullptr);
    }
    void TearDown() override { ShapeBuilder::Destroy(builder); }

    kit::ShapeRef Cached(const BodyShapeDesc& d, ShapeUserData u) { return kit::ShapeRef::Adopt(builder->CreateShapeCached(d, u)); }
    kit::ShapeRef Plain(const BodyShapeDesc& d, ShapeUserData u) { return kit::ShapeRef::Adopt(builder->CreateShape(d, u)); }

    PhysicsTestModule module;
    ShapeBuilder* builder = nullptr;
};

const float kWallPoints[] = {0, 0, 0, 10, 0, 0, 10, 0, 10};
const float kWallRanges[] = {0, 5, 0, 5, 0, 5};

TEST_F(BuilderTest, EveryBodyKindGivesAShapeWithItsUserData)
{
    FlatSource field(256, 256);
    FakeProvider provider;
    CollisionResource resource;
    resource.SetLoaded(&provider);
    BodyShapeDesc child;
    child.kind = BodyShapeDesc::kBox;
    child.params.box = {{0.5f, 0.5f, 0.5f}};
    child.childFilter = {1, 0, 1};
    child.childSurfaceAttribute = 3;

    BodyShapeDesc descs[10];
    for (int k = 0; k < 10; ++k)
        descs[k].kind = static_cast<uint32_t>(k + 1);
    descs[0].params.heightField.source = &field;
    descs[0].params.heightField.scale[0] = descs[0].params.heightField.scale[1] = descs[0].params.heightField.scale[2] = 1.0f;
    descs[1].params.box = {{1, 2, 3}};
    descs[2].params.sphere.radius = 1.5f;
    descs[3].params.capsule = {0.5f, 1.0f};
    descs[4].params.wall = {0, 3, kWallPoints, 5.0f, 1.0f};
    descs[5].params.rangedWall = {0, 3, kWallPoints, kWallRanges};
    descs[6].params.resource.resource = &resource;
    descs[7].params.cylinder = {0.5f, 1.0f, 0.01f, 16};
    descs[8].params.proxy.mover.shape = {MoverShapeParams::kCapsule, 0.4f, 0.9f, 0.0f, 0};
    descs[9].params.compound = {&child, 1};
    const ShapeUserData user = MakeShapeUserData(42, 0x120);
    const kit::ShapeType types[10] = {kit::ShapeType::HeightField, kit::ShapeType::Box, kit::ShapeType::Sphere,
                                      kit::ShapeType::Capsule,     kit::ShapeType::Mesh, kit::ShapeType::Mesh,
                                      kit::ShapeType::Box,         kit::ShapeType::Convex, kit::ShapeType::Compound,
                                      kit::ShapeType::Compound};
    for (int k = 0; k < 10; ++k) {
        for (bool cached : {true, false}) {
            kit::ShapeRef shape = cached ? Cached(descs[k], user) : Plain(descs[k], user);
            ASSERT_TRUE(shape) << "kind " << k + 1;
            EXPECT_EQ(shape->Type(), types[k]) << "kind " << k + 1;
            if (k != 6 && k != 8) {
                EXPECT_EQ(shape->UserData(), user) << "kind " << k + 1;
            }
        }
    }
    // Kind 7: the provider's shape as it made it, by the road of the variant.
    EXPECT_EQ(provider.cachedWord, 0x120u);
    EXPECT_EQ(provider.plainWord, 0x120u);
    // The compound child carries its own filter and surface.
    kit::ShapeRef compound = Cached(descs[9], user);
    ASSERT_EQ(compound->ChildCount(), 1);
    EXPECT_EQ(compound->Child(0)->UserData(), MakeShapeUserData(3, 1 | 1u << 14));

    BodyShapeDesc outside;
    for (uint32_t kind : {0u, 11u, 0xFFFFFFFFu}) {
        outside.kind = kind;
        EXPECT_FALSE(Cached(outside, user)) << kind;
    }
    PartShapeDesc part;
    for (uint32_t kind : {0u, 7u}) {
        part.kind = kind;
        EXPECT_EQ(builder->CreatePartShape(part, user), nullptr) << kind;
    }
}

TEST_F(BuilderTest, EveryPartKindGivesAShape)
{
    PartShapeDesc child;
    child.kind = PartShapeDesc::kSphere;
    child.params.sphere.radius = 0.3f;
    PartShapeDesc parts[6];
    for (int k = 0; k < 6; ++k)
        parts[k].kind = static_cast<uint32_t>(k + 1);
    parts[0].params.box = {{1, 1, 1}};
    parts[1].params.sphere.radius = 1.0f;
    parts[2].params.capsule = {0.5f, 1.0f};
    parts[3].params.sector = {2.0f, 1.0f, 90.0f};
    parts[4].params.cylinder = {1.0f, 1.0f, 0.01f, 16};
    parts[5].params.compound = {&child, 1};
    for (int k = 0; k < 6; ++k) {
        kit::ShapeRef shape = kit::ShapeRef::Adopt(builder->CreatePartShape(parts[k], 7));
        ASSERT_TRUE(shape) << k + 1;
        EXPECT_EQ(shape->UserData(), 7u);
    }
    // Primitives of parts come from the cache.
    kit::ShapeRef a = kit::ShapeRef::Adopt(builder->CreatePartShape(parts[0], 7));
    kit::ShapeRef b = kit::ShapeRef::Adopt(builder->CreatePartShape(parts[0], 7));
    EXPECT_EQ(a.Get(), b.Get());

    InplaceShapeBuffer buffer;
    kit::Shape* inBuffer = builder->CreatePartShapeInBuffer(parts[1], 9, buffer);
    ASSERT_NE(inBuffer, nullptr);
    EXPECT_EQ(inBuffer, buffer.Shape());
    EXPECT_EQ(inBuffer->UserData(), 9u);
    kit::ShapeRef cachedSphere = kit::ShapeRef::Adopt(builder->CreatePartShape(parts[1], 9));
    EXPECT_NE(cachedSphere.Get(), inBuffer);  // not through the cache
    InplaceShapeBuffer empty(false);
    EXPECT_EQ(builder->CreatePartShapeInBuffer(parts[2], 9, empty), nullptr);
}

TEST_F(BuilderTest, CachingSwitchesDecideSharing)
{
    BodyShapeDesc sphere;
    sphere.kind = BodyShapeDesc::kSphere;
    sphere.params.sphere.radius = 2.0f;
    kit::ShapeRef a = Cached(sphere, 11);
    kit::ShapeRef b = Cached(sphere, 11);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_NE(Plain(sphere, 11).Get(), a.Get());
    builder->cacheSpheres = false;
    kit::ShapeRef c = Cached(sphere, 11);
    kit::ShapeRef d = Cached(sphere, 11);
    EXPECT_NE(c.Get(), d.Get());
}

TEST_F(BuilderTest, ResourceShapesCheckScaleResourceAndState)
{
    FakeProvider provider;
    CollisionResource resource;
    BodyShapeDesc d;
    d.kind = BodyShapeDesc::kResource;
    d.params.resource.resource = &resource;
    EXPECT_FALSE(Cached(d, 0));  // not loaded yet
    resource.SetLoaded(&provider);
    EXPECT_TRUE(Cached(d, 0));
    struct Case {
        float scale;
        bool built;
    } cases[] = {{0.0f, false}, {2e9f, false}, {-2.0f, true}, {1e9f, true}, {1.1920929e-7f, true}, {1e-8f, false}, {NAN, false}};
    for (const Case& c : cases) {
        d.scale[1] = c.scale;
        EXPECT_EQ(static_cast<bool>(Cached(d, 0)), c.built) << c.scale;
    }
    d.scale[1] = 1.0f;
    d.params.resource.resource = nullptr;
    EXPECT_FALSE(Cached(d, 0));
}

TEST_F(BuilderTest, CompoundsLeaveOutChildrenThatFail)
{
    BodyShapeDesc children[3];
    children[0].kind = BodyShapeDesc::kBox;
    children[0].params.box = {{1, 1, 1}};
    children[0].position[0] = 1.0f;
    children[1].kind = 0;
    children[2].kind = BodyShapeDesc::kSphere;
    children[2].params.sphere.radius = 0.5f;
    children[2].position[0] = 3.0f;
    BodyShapeDesc compound;
    compound.kind = BodyShapeDesc::kCompound;
    compound.params.compound = {children, 3};
    kit::ShapeRef shape = Cached(compound, 0);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->ChildCount(), 2);
    EXPECT_EQ(shape->Child(0)->Type(), kit::ShapeType::Box);
    EXPECT_EQ(shape->Child(1)->Type(), kit::ShapeType::Sphere);
    EXPECT_EQ(shape->ChildTransform(1).translation.x, 3.0f);
}

TEST_F(BuilderTest, CharacterProxyWordsByControllerAndSwitch)
{
    BodyShapeDesc proxy;
    proxy.kind = BodyShapeDesc::kProxy;
    proxy.params.proxy.mover.shape = {MoverShapeParams::kCylinder, 0.4f, 0.9f, 0.01f, 16};
    proxy.params.proxy.mover.controllerKind = 0;
    kit::ShapeRef shape = Cached(proxy, MakeShapeUserData(6, 0xC0000123));
    ASSERT_TRUE(shape);
    EXPECT_EQ(FilterWordOf(shape->UserData()), 0x3FFFFFF0u);
    EXPECT_EQ(SurfaceAttributeOf(shape->UserData()), 0u);
    ASSERT_EQ(shape->ChildCount(), 1);
    EXPECT_EQ(FilterWordOf(shape->Child(0)->UserData()), 0x123u | kFilterNoPairs);
    EXPECT_EQ(SurfaceAttributeOf(shape->Child(0)->UserData()), 6u);
    proxy.params.proxy.mover.controllerKind = 1;
    proxy.params.proxy.disabled = 1;
    shape = Cached(proxy, MakeShapeUserData(6, 0x123));
    EXPECT_EQ(FilterWordOf(shape->Child(0)->UserData()), 0x123u | kFilterDisabled);
    proxy.params.proxy.mover.shape.kind = 5;
    EXPECT_FALSE(Cached(proxy, 0));
}

TEST_F(BuilderTest, HeightFieldsAnswerTheCellAttributeAndAreReleasedWhenUnused)
{
    FlatSource field(200, 200);
    BodyShapeDesc d;
    d.kind = BodyShapeDesc::kHeightField;
    d.params.heightField.source = &field;
    d.params.heightField.scale[0] = 2.0f;
    d.params.heightField.scale[1] = 1.0f;
    d.params.heightField.scale[2] = 0.5f;
    kit::ShapeRef shape = Plain(d, 0);
    ASSERT_TRUE(shape);
    EXPECT_TRUE(builder->HoldsAnything());
    Matrix44 at = Matrix44::Identity();
    at.m[3][0] = 10.0f;
    uint32_t attribute = 0;
    ASSERT_TRUE(CellAttributeAt(*shape, at, kit::Vec4(10.0f + 5.0f, 0.0f, 3.2f), &attribute));
    EXPECT_EQ(attribute, 2u * 1000u + 6u);
    kit::ShapeRef box = kit::ShapeRef::Adopt(kit::MakeBox({1, 1, 1}));
    EXPECT_FALSE(CellAttributeAt(*box, at, kit::Vec4(), &attribute));
    d.params.heightField.scale[2] = 1e-8f;
    kit::ShapeRef thin = Plain(d, 0);
    EXPECT_FALSE(CellAttributeAt(*thin, at, kit::Vec4(), &attribute));
    thin = kit::ShapeRef();
    shape = kit::ShapeRef();
    builder->ReleaseUnused();
    EXPECT_FALSE(builder->HoldsAnything());
}

}  // namespace
