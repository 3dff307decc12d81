#include "entity/core/EntityCreateInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(EntityCreateInfoTest, ResetWritesTheDefaultsWhateverTheRecordHeld)
{
    EntityCreateInfo info;
    std::memset(static_cast<void*>(&info), 0xA5, sizeof(info));
    EntityCreateInfo::Reset(&info);
    EXPECT_EQ(info.originId, 0u);
    EXPECT_EQ(info.layoutId, 0u);
    EXPECT_EQ(info.placedObjectHandle, 0u);
    EXPECT_EQ(info.callback, nullptr);
    EXPECT_EQ(info.callbackTarget, nullptr);
    EXPECT_EQ(info.position.sector, nullptr);
    EXPECT_EQ(info.position.local.x, 0.0f);
    EXPECT_EQ(info.rotation[1], 0.0f);
    EXPECT_EQ(info.scale, 1.0f);
    EXPECT_EQ(info.creationRequestId, 0u);
    EXPECT_EQ(info.sourceEntityId, 0u);
    EXPECT_EQ(info.worldIndex, 0u);
    EXPECT_EQ(info.nameIndex, 0xFF);
    EXPECT_EQ(info.voiceByte, 0xFF);
    EXPECT_EQ(info.resourceVariant, 0u);
    EXPECT_EQ(info.variationId, 0u);
    EXPECT_EQ(info.spawnHeightOffset, 0.0f);
    EXPECT_EQ(info.modelSourceRow, 0u);
    EXPECT_EQ(info.startTimelineId, 0u);
    EXPECT_EQ(info.ownerIdOverride, -1);
    EXPECT_EQ(info.ownerId, 0u);
    EXPECT_EQ(info.creationFlags, 0x10600e8u);
    EXPECT_EQ(info.firstStep, nullptr);
    EXPECT_EQ(info.secondStep, nullptr);
    EXPECT_EQ(info.callerWords[0], 0xA5A5A5A5A5A5A5A5ull) << "the caller words are not written";
}

}  // namespace
