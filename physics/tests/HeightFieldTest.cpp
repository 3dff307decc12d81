#include "physics/HeightFieldGeometry.h"
#include "physics/HeightSampleSource.h"
#include "physics/ShapeBuilder.h"

#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class GridSource final : public HeightSampleSource {
public:
    GridSource(int32_t columns, int32_t rows) : columns(columns), rows(rows) {}
    bool QueryCell(int32_t c, int32_t r, float h[4], uint32_t* attribute) const override
    {
        h[0] = c == 3 && r == 4 ? std::numeric_limits<float>::infinity() : 1.0f + c;
        h[1] = 2.0f;
        h[2] = 3.0f;
        h[3] = c == 3 && r == 4 ? std::numeric_limits<float>::quiet_NaN() : 4.0f;
        *attribute = 9;
        return !(c == 5 && r == 5);
    }
    void GetResolution(int32_t* c, int32_t* r) const override
    {
        *c = columns;
        *r = rows;
    }
    void GetHeightRange(float* lo, float* hi) const override
    {
        *lo = -10.0f;
        *hi = 10.0f;
    }
    void GetBlockRange(int32_t bc, int32_t br, float* lo, float* hi) const override
    {
        ++blockQueries;
        *lo = bc == 0 && br == 0 ? -10.0f : 0.0f;
        *hi = 5.0f;
    }
    int32_t columns, rows;
    mutable int blockQueries = 0;
};

TEST(HeightFieldGeometry, QuadsReplaceNonFiniteHeightsAndTagHoles)
{
    GridSource source(256, 256);
    HeightFieldGeometry g(source);
    float h[4];
    int16_t tag = 7;
    uint32_t value = 5;
    g.GetQuadInfo(3, 4, h, &tag, &value);
    EXPECT_EQ(h[0], 0.0f);
    EXPECT_EQ(h[1], 2.0f);
    EXPECT_EQ(h[2], 3.0f);
    EXPECT_EQ(h[3], 0.0f);
    EXPECT_EQ(tag, -1);
    EXPECT_EQ(value, 0u);
    g.GetQuadInfo(5, 5, h, &tag, &value);
    EXPECT_EQ(tag, 0);
    EXPECT_TRUE(g.IsHole(5, 5));
    EXPECT_FALSE(g.CellTest(1, 1));
    EXPECT_EQ(g.Columns(), 256);
    EXPECT_EQ(g.Height(10, 10), 11.0f);
    EXPECT_EQ(g.Height(255, 10), 2.0f);  // the far corner of the last cell
}

TEST(HeightFieldVolume, BlocksQuantiseTheirRangeOutwards)
{
    GridSource source(300, 256);
    HeightFieldVolume v(source);
    v.Build();
    // 300 x 256 samples: 2 x 2 blocks; the last 44 columns lie in no block.
    EXPECT_EQ(v.BlockColumns(), 2);
    EXPECT_EQ(v.BlockRows(), 2);
    EXPECT_EQ(source.blockQueries, 4);
    uint16_t lo = 1, hi = 0;
    ASSERT_TRUE(v.GetNode(0, 0, 0, &lo, &hi));
    EXPECT_EQ(lo, 0);  // the volume's offset itself: clamped from -1
    EXPECT_EQ(hi, static_cast<uint16_t>(15.0f * 65535.0f / 20.0f + 1.0f));
    ASSERT_TRUE(v.GetNode(0, 1, 1, &lo, &hi));
    EXPECT_EQ(lo, static_cast<uint16_t>(10.0f * 65535.0f / 20.0f - 1.0f));
    EXPECT_EQ(v.LevelCount(), 2);
    ASSERT_TRUE(v.GetNode(1, 0, 0, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_FALSE(v.GetNode(2, 0, 0, &lo, &hi));
}

TEST(HeightFieldVolume, AFieldUnderOneBlockBuildsNoLevels)
{
    PhysicsTestModule module;
    for (auto size : {std::pair{100, 300}, std::pair{300, 127}, std::pair{0, 0}}) {
        GridSource source(size.first, size.second);
        HeightFieldVolume v(source);
        v.Build();
        EXPECT_EQ(v.BlockColumns() * v.BlockRows(), 0);
        EXPECT_EQ(v.LevelCount(), 0) << size.first << " x " << size.second;
        EXPECT_EQ(source.blockQueries, 0);
    }
    // The shape is still made.
    ShapeBuilder* builder = ShapeBuilder::Create();
    ASSERT_NE(builder, nullptr);
    GridSource small(100, 100);
    BodyShapeDesc d;
    d.kind = BodyShapeDesc::kHeightField;
    d.params.heightField.source = &small;
    d.params.heightField.scale[0] = d.params.heightField.scale[1] = d.params.heightField.scale[2] = 1.0f;
    kit::Shape* shape = builder->CreateShape(d, 3);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->UserData(), 3u);
    shape->RemoveReference();
    ShapeBuilder::Destroy(builder);
}

}  // namespace
