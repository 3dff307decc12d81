#include "gpu/format/GpuFormat.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(GpuFormatTest, ShortCodesWiden)
{
    const std::pair<GpuFormat, GpuFormat> cases[] = {
        {0x451, 0x80450},   {0x450, 0xA0450},   {0x1451, 0x81450}, {0x4451, 0x84450}, {0x7431, 0x127430},
        {0x8431, 0x128430}, {0x7432, 0x167430}, {0x8432, 0x168430}, {0x7430, 0x117430}, {0x1131, 0x11131},
        {0x9150, 0x49150},  {0x9260, 0xF9260},  {0x6460, 0xC6460},  {0, 0},
        // A code with a family byte stays as it is, known or not.
        {0xA1450, 0xA1450}, {0x4A150, 0x4A150}, {0x990000, 0x990000},
        // The 96-bit family and the second depth type have no short form; unknown short codes give 0.
        {0x6380, 0},        {0xA150, 0},        {0x1234, 0},
    };
    for (const auto& [code, full] : cases)
        EXPECT_EQ(WidenGpuFormat(code), full) << std::hex << code;
}

TEST(GpuFormatTest, NativeFormatsBothWays)
{
    EXPECT_EQ(GpuFormatToDxgi(0x49150), 40u);
    EXPECT_EQ(GpuFormatToDxgi(0x4A150), 40u);
    EXPECT_EQ(DxgiToGpuFormat(40), 0x49150u);
    EXPECT_EQ(DxgiToGpuFormat(20), 0xF9260u);
    EXPECT_EQ(GpuFormatToDxgi(0xA1450), 28u);
    EXPECT_EQ(GpuFormatToDxgi(0x1450), 28u);  // short code widened first
    EXPECT_EQ(GpuFormatToDxgi(0x80450), 23u);
    EXPECT_EQ(GpuFormatToDxgi(0xD6380), 6u);
    EXPECT_EQ(GpuFormatToDxgi(0x123456), 0u);
    EXPECT_EQ(DxgiToGpuFormat(87), 0u);  // B8G8R8A8 has no engine code
    EXPECT_EQ(DxgiToGpuFormat(0), 0u);
    // Every native format with a code translates back to itself.
    for (uint32_t dxgi = 1; dxgi < 120; ++dxgi) {
        if (const GpuFormat code = DxgiToGpuFormat(dxgi)) {
            EXPECT_EQ(GpuFormatToDxgi(code), dxgi) << dxgi;
        }
    }
}

TEST(GpuFormatTest, FieldsOfACode)
{
    EXPECT_EQ(GpuFormatFamily(0x107420), 0x10u);
    EXPECT_EQ(GpuFormatBitsPerTexel(0x107420), 4u);
    EXPECT_TRUE(IsBlockGpuFormat(0x108420));
    EXPECT_FALSE(IsBlockGpuFormat(0xA2450));
    EXPECT_EQ(GpuFormatBitsPerTexel(0xD6380), 96u);
    EXPECT_EQ(GpuFormatBitsPerTexel(0xE6470), 128u);
}

}  // namespace
