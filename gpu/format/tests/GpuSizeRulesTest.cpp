#include "gpu/format/GpuSizeRules.h"

#include <gtest/gtest.h>

namespace {

TEST(GpuSizeRulesTest, BlockFormatsCountRowsOfBlocks)
{
    EXPECT_EQ(GetRowPitch(0x107420, 256, 0), 512u);
    EXPECT_EQ(GetSliceSize(0x107420, 256, 256, 0), 32768u);
    EXPECT_EQ(GetRowPitch(0x107420, 256, 8), 8u);
    EXPECT_EQ(GetSliceSize(0x107420, 256, 256, 8), 8u);
    EXPECT_EQ(GetRowPitch(0x7432, 10, 0), 48u);  // BC7 by its short code: 3 blocks of 16 bytes
}

TEST(GpuSizeRulesTest, RowsAreFourByteAlignedAndSubresourcesEightByteAligned)
{
    EXPECT_EQ(GetRowPitch(0x11130, 5, 0), 8u);
    EXPECT_EQ(GetRowPitch(0xD6380, 3, 0), 36u);
    EXPECT_EQ(GetRowPitch(0xA1450, 100, 0), 400u);
    EXPECT_EQ(GetSubresourceSize(0x11130, 1, 1, 1, 0), 8u);
    EXPECT_EQ(GetSubresourceSize(0x11130, 8, 4, 3, 0), 96u);
    EXPECT_EQ(GetSubresourceSize(0x11130, 8, 4, 3, 1), 8u);  // 4 x 2 x 1 at mip 1
}

TEST(GpuSizeRulesTest, TextureSizesSumMipsTimesSlices)
{
    GpuTextureCubeDesc cube;
    cube.edgeSize = 4;
    cube.mipCount = 3;
    cube.arraySize = 6;
    cube.format = 0xA1450;
    EXPECT_EQ(GetTextureSize(cube), (64u + 16u + 8u) * 6);
    GpuTexture3DDesc volume;
    volume.width = 4;
    volume.height = 4;
    volume.depth = 4;
    volume.mipCount = 2;
    volume.format = 0x11130;
    EXPECT_EQ(GetTextureSize(volume), 64u + 16u);  // mip 1 is 2 x 2 x 2 with 4-byte rows
}

TEST(GpuSizeRulesTest, NinetySixBitFormatsSubstituteWhenUnusable)
{
    EXPECT_EQ(SubstituteGpuFormat(0xD6380, true), 0xD6380u);
    EXPECT_EQ(SubstituteGpuFormat(0xD6380, false), 0xE6470u);
    EXPECT_EQ(SubstituteGpuFormat(0xD4380, false), 0xE4470u);
    EXPECT_EQ(SubstituteGpuFormat(0xA1450, false), 0xA1450u);
    const GpuUploadFootprint substituted = GetUploadFootprint(0xD6380, 3, 2, 1, 0, false);
    EXPECT_EQ(substituted.dxgiFormat, 2u);
    EXPECT_EQ(substituted.rowPitch, 256u);
    EXPECT_EQ(GetRowPitch(SubstituteGpuFormat(0xD6380, false), 3, 0), 48u);
    EXPECT_EQ(substituted.unalignedRowPitch, 36u);
}

TEST(GpuSizeRulesTest, UploadFootprints)
{
    const GpuUploadFootprint rgba = GetUploadFootprint(0xA1450, 100, 7, 1, 0, true);
    EXPECT_EQ(rgba.rowPitch, 512u);
    EXPECT_EQ(rgba.unalignedRowPitch, 400u);
    EXPECT_EQ(rgba.rows, 7u);
    const GpuUploadFootprint bc = GetUploadFootprint(0x107420, 10, 6, 1, 0, true);
    EXPECT_EQ(bc.width, 12u);
    EXPECT_EQ(bc.height, 8u);
    EXPECT_EQ(bc.rows, 2u);
    EXPECT_EQ(bc.rowPitch, 256u);
    const GpuUploadFootprint mip = GetUploadFootprint(0xA1450, 100, 7, 5, 2, true);
    EXPECT_EQ(mip.width, 25u);
    EXPECT_EQ(mip.height, 1u);
    EXPECT_EQ(mip.depth, 1u);
}

}  // namespace
