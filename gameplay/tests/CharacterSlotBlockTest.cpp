#include <gtest/gtest.h>

#include "gameplay/CharacterSlotBlock.h"

TEST(CharacterSlotBlockTest, MaskLayersCombineLowBitsByAllAndHighBitsByAny)
{
    CharacterSlotBlock block;
    LookAtInput input;
    block.lookAtInput = &input;
    block.SetMaskLayer(0x41, 0, -100.0f, 0);
    block.SetMaskLayer(0x1FF, 5, -100.0f, 0);
    EXPECT_EQ(input.mask, 0x1C1u) << "bits 0 to 6 from every layer, 7 and 8 from the 0x1FF layer";
    EXPECT_EQ(input.maskChanged, 1);
    block.SetMaskLayer(0x180, 6, -100.0f, 0);
    EXPECT_EQ(input.mask, 0x180u);
    block.SetMaskLayer(0x7F, 6, -100.0f, 0);
    block.SetMaskLayer(0, 3, -100.0f, 0);
    EXPECT_EQ(input.mask & 0x7Fu, 0u) << "a blocking layer closes the low bits";
    EXPECT_FLOAT_EQ(input.blendTime, -1.0f) << "no priority layer and no blend time of -1 or more";
}

TEST(CharacterSlotBlockTest, TheBlendTimeComesFromTheLowestPriorityLayerElseTheHighestTimedOne)
{
    CharacterSlotBlock block;
    LookAtInput input;
    block.lookAtInput = &input;
    block.SetMaskLayer(0x7F, 2, 0.25f, 0);
    block.SetMaskLayer(0x7F, 6, 0.5f, 0);
    EXPECT_FLOAT_EQ(input.blendTime, 0.5f) << "the highest layer with a blend time of -1 or more";
    block.SetMaskLayer(0x7F, 4, 0.75f, 1);
    block.SetMaskLayer(0x7F, 7, 0.1f, 1);
    EXPECT_FLOAT_EQ(input.blendTime, 0.75f) << "the lowest layer with its priority set wins";
}

TEST(CharacterSlotBlockTest, WithoutALookAtInputNoLayerIsStored)
{
    CharacterSlotBlock block;
    block.SetMaskLayer(0, 1, 0.5f, 1);
    EXPECT_EQ(block.layers[1].mask, 127u);
    EXPECT_FLOAT_EQ(block.layers[1].blendTime, -100.0f);
    LookAtInput input;
    block.lookAtInput = &input;
    block.SetMaskLayer(0, 8, 0.5f, 1);
    EXPECT_EQ(input.maskChanged, 0) << "layer 8 is out of range";
}
