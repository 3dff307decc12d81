#include "host/hid/FakeHidBackend.h"

#include <gtest/gtest.h>

namespace {

TEST(FakeHidBackendTest, PlaysReadsRecordsWritesAndUnplugs)
{
    host::FakeHidBackend backend;
    host::FakeHidDeviceDesc desc;
    desc.info = {"/fake/0", 0x054C, 0x0CE6, 0x0100};
    desc.caps = {64, 48, 64};
    desc.features[0x09] = {0x09, 1, 2, 3};
    backend.Add(desc);
    ASSERT_EQ(backend.Enumerate().size(), 1u);
    std::unique_ptr<host::HidDevice> device = backend.Open("/fake/0");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(backend.OpenCount("/fake/0"), 1u);

    uint8_t buffer[128] = {};
    size_t read = 0;
    EXPECT_EQ(device->Read(buffer, sizeof(buffer), 1, &read), host::HidIo::kTimedOut);
    backend.QueueRead("/fake/0", std::vector<uint8_t>(64, 7));
    EXPECT_EQ(device->Read(buffer, sizeof(buffer), 1000, &read), host::HidIo::kDone);
    EXPECT_EQ(read, 64u);

    uint8_t feature[8] = {0x09};
    EXPECT_TRUE(device->GetFeature(feature, sizeof(feature)));
    EXPECT_EQ(feature[3], 3);
    feature[0] = 0x44;
    EXPECT_FALSE(device->GetFeature(feature, sizeof(feature)));

    const uint8_t report[3] = {2, 1, 0};
    EXPECT_EQ(device->Write(report, 3, 100), host::HidIo::kDone);
    EXPECT_EQ(backend.Writes("/fake/0").size(), 1u);

    backend.Remove("/fake/0");
    EXPECT_TRUE(backend.Enumerate().empty());
    EXPECT_EQ(device->Read(buffer, sizeof(buffer), 1000, &read), host::HidIo::kFailed);
    EXPECT_EQ(backend.Open("/fake/0"), nullptr);
}

}  // namespace
