#include "platform/pad/PadDriver.h"

#include <gtest/gtest.h>

#include "platform/pad/PadCrc32.h"
#include "platform/pad/tests/PadTestDevices.h"

namespace {

using namespace padtest;

class PadDriverTest : public ::testing::Test {
protected:
    PadDriverTest() : driver(&backend)
    {
        PadDriver::Timings timings;
        timings.scanIntervalMs = 10;
        timings.readTimeoutMs = 10;
        timings.readSleepMs = 1;
        timings.adapterStartTimeoutMs = 300;
        driver.SetTimings(timings);
    }
    ~PadDriverTest() override { driver.Shutdown(); }

    PadState Read(int32_t handle)
    {
        PadState state;
        EXPECT_EQ(driver.ReadState(handle, &state), 0);
        return state;
    }
    bool Connected(int32_t handle)
    {
        PadState state;
        return driver.ReadState(handle, &state) == 0 && state.connected == 1;
    }
    // Feeds reports until the pad reads as connected (its first report stored).
    bool FeedUntilConnected(const std::string& path, int32_t handle, const std::vector<uint8_t>& report)
    {
        return WaitFor([&] {
            if (backend.PendingReads(path) == 0)
                backend.QueueRead(path, report);
            return Connected(handle);
        });
    }
    size_t WritesWith(const std::string& path, const std::function<bool(const std::vector<uint8_t>&)>& match)
    {
        size_t count = 0;
        for (const auto& write : backend.Writes(path))
            count += match(write) ? 1 : 0;
        return count;
    }

    host::FakeHidBackend backend;
    PadDriver driver;
};

TEST_F(PadDriverTest, EveryCallBeforeInitializeAndAfterShutdownAnswersNotInitialised)
{
    for (int round = 0; round < 2; ++round) {
        PadState state;
        PadControllerInformation information;
        int32_t deviceClass = 0;
        const uint8_t motors[2] = {};
        TriggerEffectRequest request;
        AudioVolumeRequest volume;
        const int32_t results[] = {
            driver.OpenUser(1, 0, 0), driver.GetHandle(1, 0, 0), driver.Close(257), driver.ReadState(257, &state),
            driver.GetControllerInformation(257, &information), driver.GetDeviceClass(257, &deviceClass),
            driver.IsFirmwareOutdated(257), driver.SetVibration(257, motors), driver.SetVibrationMode(257, 1),
            driver.SetTriggerEffect(257, &request), driver.IsUsbAudioDevice(257), driver.SetAudioOutputPath(257, 0),
            driver.SetAudioVolume(257, &volume),
        };
        for (int32_t result : results)
            EXPECT_EQ(result, kPadErrorNotInitialized);
        EXPECT_EQ(driver.IsInitialized(), 0);
        ASSERT_EQ(driver.Initialize(), 0);
        EXPECT_EQ(driver.Initialize(), 0);
        EXPECT_EQ(driver.IsInitialized(), 1);
        driver.Shutdown();
    }
}

TEST_F(PadDriverTest, BadArgumentsAndHandles)
{
    ASSERT_EQ(driver.Initialize(), 0);
    EXPECT_EQ(driver.OpenUser(5, 0, 0), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.OpenUser(0, 0, 0), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.OpenUser(1, 1, 0), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.GetHandle(1, 0, 0), kPadErrorNoHandle);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(handle & 0xFF, 1);
    EXPECT_EQ(driver.OpenUser(1, 0, 0), kPadErrorUserAlreadyOpen);
    EXPECT_EQ(driver.GetHandle(1, 0, 0), handle);
    EXPECT_EQ(driver.GetHandle(1, 0, 1), kPadErrorInvalidArgument);

    EXPECT_EQ(driver.ReadState(handle, nullptr), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.ReadState(handle + 256, nullptr), kPadErrorInvalidArgument);
    PadState state;
    EXPECT_EQ(driver.ReadState(handle + 256, &state), kPadErrorInvalidHandle);
    EXPECT_EQ(driver.ReadState(-1, &state), kPadErrorInvalidHandle);
    EXPECT_EQ(driver.SetVibration(handle, nullptr), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.SetVibrationMode(handle, 0), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.SetVibrationMode(handle, 6), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.SetAudioOutputPath(handle, 5), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.SetAudioVolume(handle, nullptr), kPadErrorInvalidArgument);
    AudioVolumeRequest loud;
    loud.speaker = 0x80;
    EXPECT_EQ(driver.SetAudioVolume(handle, &loud), kPadErrorInvalidArgument);
    TriggerEffectRequest invalid;
    EXPECT_EQ(driver.SetTriggerEffect(handle, &invalid), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.SetTriggerEffect(handle, nullptr), kPadErrorInvalidArgument);
    int32_t deviceClass = -1;
    EXPECT_EQ(driver.GetDeviceClass(handle, nullptr), kPadErrorInvalidArgument);
    EXPECT_EQ(driver.GetDeviceClass(handle, &deviceClass), 0);
    EXPECT_EQ(deviceClass, 0);
    EXPECT_EQ(driver.IsFirmwareOutdated(handle), kPadErrorNoDevice);
    EXPECT_EQ(driver.IsUsbAudioDevice(handle), kPadErrorNoDevice);
    EXPECT_EQ(driver.SetAudioOutputPath(handle, 1), kPadErrorNoDevice);

    // A slot without a pad reads as not connected, centred and at rest.
    state = Read(handle);
    EXPECT_EQ(state.connected, 0);
    EXPECT_EQ(state.leftX, 128);
    EXPECT_EQ(state.rightY, 128);
    EXPECT_EQ(state.orientation[3], 1.0f);
    EXPECT_EQ(state.acceleration[1], 1.0f);

    EXPECT_EQ(driver.Close(handle), 0);
    EXPECT_EQ(driver.Close(handle), kPadErrorInvalidHandle);
    const int32_t again = driver.OpenUser(1, 0, 0);
    ASSERT_GT(again, 0);
    EXPECT_EQ(again & 0xFF, 1);
    EXPECT_NE(again >> 8, handle >> 8);
}

TEST_F(PadDriverTest, ADualSenseIsFoundOpenedAndRead)
{
    backend.Add(DualSense("/pad/a", 1));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    ASSERT_GT(handle, 0);
    // PS, touch click and mute pressed, L1 held: PS and mute never show.
    ASSERT_TRUE(FeedUntilConnected("/pad/a", handle, DualSenseInput(0x01, 0x07)));
    const PadState state = Read(handle);
    EXPECT_EQ(state.buttons, kPadButtonL1 | kPadButtonTouchClick);
    EXPECT_EQ(state.connectionCount, 1);
    int32_t deviceClass = 0;
    EXPECT_EQ(driver.GetDeviceClass(handle, &deviceClass), 0);
    EXPECT_EQ(deviceClass, 2);
    EXPECT_EQ(driver.IsFirmwareOutdated(handle), 0);
    EXPECT_EQ(driver.IsUsbAudioDevice(handle), 1);
    PadControllerInformation information;
    EXPECT_EQ(driver.GetControllerInformation(handle, &information), 0);
    EXPECT_FLOAT_EQ(information.touchPadDensity, 44.86f);
    EXPECT_EQ(information.touchPadWidth, 1920);
    EXPECT_EQ(information.touchPadHeight, 1080);
    EXPECT_EQ(information.leftDeadZone, 13);
    EXPECT_EQ(information.connected, 1);
    // The mode feature report went out, and the initial report with player light 1 and both
    // triggers off.
    const auto features = backend.FeaturesSet("/pad/a");
    ASSERT_FALSE(features.empty());
    EXPECT_EQ(features[0][0], 0x08);
    EXPECT_EQ(features[0][1], 0x02);
    EXPECT_GE(WritesWith("/pad/a", [](const std::vector<uint8_t>& w) {
                  return w.size() == 48 && w[0] == 0x02 && w[1] == 0x0D && w[2] == 0x17 && w[44] == 0x04 && w[11] == 0x05 && w[22] == 0x05;
              }),
              1u);
}

TEST_F(PadDriverTest, UnpluggingKeepsTheHandleAndAReturningPadCountsAConnection)
{
    backend.Add(DualSense("/pad/a", 1));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    ASSERT_TRUE(FeedUntilConnected("/pad/a", handle, DualSenseInput()));
    const uint8_t count = Read(handle).connectionCount;
    backend.Remove("/pad/a");
    ASSERT_TRUE(WaitFor([&] { return !Connected(handle); }));
    EXPECT_EQ(driver.GetHandle(1, 0, 0), handle);
    backend.Add(DualSense("/pad/a", 1));
    ASSERT_TRUE(FeedUntilConnected("/pad/a", handle, DualSenseInput()));
    EXPECT_EQ(Read(handle).connectionCount, count + 1);
}

TEST_F(PadDriverTest, AFifthPadWaitsUntilOneOfTheFourIsUnplugged)
{
    for (int i = 0; i < 5; ++i)
        backend.Add(DualSense("/pad/" + std::to_string(i), static_cast<uint8_t>(i + 1)));
    ASSERT_EQ(driver.Initialize(), 0);
    ASSERT_TRUE(WaitFor([&] { return driver.WaitingPaths().size() == 1; }));
    const std::string waiting = driver.WaitingPaths()[0];
    int32_t handles[4];
    for (int user = 1; user <= 4; ++user)
        handles[user - 1] = driver.OpenUser(user, 0, 0);
    const std::string gone = waiting == "/pad/0" ? "/pad/1" : "/pad/0";
    backend.Remove(gone);
    ASSERT_TRUE(WaitFor([&] { return driver.WaitingPaths().empty() && backend.OpenCount(waiting) > 0; }));
    // Its reader attaches it to the slot the unplugged pad left: all four users have a pad again.
    EXPECT_TRUE(WaitFor([&] {
        for (int i = 0; i < 5; ++i)
            if (backend.PendingReads("/pad/" + std::to_string(i)) == 0)
                backend.QueueRead("/pad/" + std::to_string(i), DualSenseInput());
        bool all = true;
        for (int32_t handle : handles)
            all = all && Connected(handle);
        return all;
    }));
}

TEST_F(PadDriverTest, ANonSonyDeviceIsOpenedOnceAndThenIgnored)
{
    host::FakeHidDeviceDesc mouse;
    mouse.info = {"/other", 0x046D, 0xC077, 0x0100};
    backend.Add(mouse);
    backend.Add(DualSense("/pad/a", 1));
    ASSERT_EQ(driver.Initialize(), 0);
    ASSERT_TRUE(WaitFor([&] { return backend.OpenCount("/pad/a") > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(backend.OpenCount("/other"), 1u);
}

TEST_F(PadDriverTest, TheAdaptersPairedPadIsServedAndLeaves)
{
    backend.Add(Adapter("/adapter", 7));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    ASSERT_TRUE(FeedUntilConnected("/adapter", handle, DualShock4Input(true, 0x20)));
    EXPECT_EQ(Read(handle).leftX, 0x20);
    int32_t deviceClass = 0;
    EXPECT_EQ(driver.GetDeviceClass(handle, &deviceClass), 0);
    EXPECT_EQ(deviceClass, 1);
    EXPECT_EQ(driver.IsUsbAudioDevice(handle), 1);
    // Bit 2 of byte 31: the pad left the adapter.
    ASSERT_TRUE(WaitFor([&] {
        if (backend.PendingReads("/adapter") == 0)
            backend.QueueRead("/adapter", DualShock4Input(false));
        return !Connected(handle);
    }));
}

TEST_F(PadDriverTest, AnAdapterWithoutAPadDoesNotHoldLaterScansBack)
{
    // The adapter of the first scan never sees a pad; the DualSense plugged in later must
    // still be found.
    backend.Add(Adapter("/adapter", 7));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    backend.Add(DualSense("/pad/a", 1));
    ASSERT_TRUE(WaitFor([&] {
        if (backend.PendingReads("/adapter") == 0)
            backend.QueueRead("/adapter", DualShock4Input(false));
        if (backend.PendingReads("/pad/a") == 0)
            backend.QueueRead("/pad/a", DualSenseInput());
        return Connected(handle);
    }, 5000));
}

TEST_F(PadDriverTest, ShutdownWaitsForAThreadInsideASlowWrite)
{
    backend.Add(DualShock4("/pad/slow", 1));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    ASSERT_TRUE(FeedUntilConnected("/pad/slow", handle, DualShock4Input()));
    backend.SetWriteDelay("/pad/slow", 400);
    const uint8_t motors[2] = {200, 100};
    ASSERT_EQ(driver.SetVibration(handle, motors), 0);
    ASSERT_TRUE(WaitFor([&] { return backend.CallsInProgress() > 0; }));
    // The pad leaves while the writer is inside the write, so the stop sends it no release
    // report: only the writer's own stop waits for that write.
    backend.Remove("/pad/slow");
    ASSERT_TRUE(WaitFor([&] { return !Connected(handle); }));
    ASSERT_GT(backend.CallsInProgress(), 0u);
    driver.Shutdown();
    // Every thread finished its call before the stop returned: none is left running, and the
    // driver starts again with its locks usable.
    EXPECT_EQ(backend.CallsInProgress(), 0u);
    ASSERT_EQ(driver.Initialize(), 0);
    EXPECT_GT(driver.OpenUser(1, 0, 0), 0);
}

TEST_F(PadDriverTest, VibrationReportsOfBothFamilies)
{
    backend.Add(DualShock4("/pad/ds4", 1));
    backend.Add(DualSense("/pad/ds", 2));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t first = driver.OpenUser(1, 0, 0);
    const int32_t second = driver.OpenUser(2, 0, 0);
    ASSERT_TRUE(WaitFor([&] {
        for (const char* path : {"/pad/ds4", "/pad/ds"})
            if (backend.PendingReads(path) == 0)
                backend.QueueRead(path, std::string(path) == "/pad/ds" ? DualSenseInput() : DualShock4Input());
        return Connected(first) && Connected(second);
    }));
    int32_t deviceClass = 0;
    driver.GetDeviceClass(first, &deviceClass);
    const int32_t ds4 = deviceClass == 1 ? first : second;
    const int32_t ds = ds4 == first ? second : first;
    const uint8_t motors[2] = {200, 100};  // large, small
    ASSERT_EQ(driver.SetVibration(ds4, motors), 0);
    ASSERT_EQ(driver.SetVibration(ds, motors), 0);
    EXPECT_TRUE(WaitFor([&] {
        return WritesWith("/pad/ds4", [](const std::vector<uint8_t>& w) { return w[0] == 0x05 && w[1] == 0x01 && w[4] == 100 && w[5] == 200; }) == 1;
    }));
    // Vibration mode 1: the DualSense report carries the motors but neither vibration flag.
    EXPECT_TRUE(WaitFor([&] {
        return WritesWith("/pad/ds", [](const std::vector<uint8_t>& w) {
                   return w[0] == 0x02 && w[3] == 100 && w[4] == 200 && (w[1] & 0x03) == 0 && (w[39] & 0x0C) == 0;
               }) == 1;
    }));
    // Path 4 is refused on a DualSense and sent as a feature report to a DualShock 4.
    const size_t before = backend.Writes("/pad/ds").size();
    EXPECT_EQ(driver.SetAudioOutputPath(ds, 4), kPadErrorNoDevice);
    EXPECT_EQ(backend.Writes("/pad/ds").size(), before);
    EXPECT_EQ(driver.SetAudioOutputPath(ds4, 4), 0);
    const auto features = backend.FeaturesSet("/pad/ds4");
    ASSERT_FALSE(features.empty());
    EXPECT_EQ(features.back(), (std::vector<uint8_t>{0xE0, 0x00, 0x04}));
}

TEST_F(PadDriverTest, TenVibrationsWhileOneIsInFlightSendTwoReports)
{
    backend.Add(DualShock4("/pad/ds4", 1));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    ASSERT_TRUE(FeedUntilConnected("/pad/ds4", handle, DualShock4Input()));
    backend.SetWriteDelay("/pad/ds4", 100);
    for (uint8_t i = 1; i <= 10; ++i) {
        const uint8_t motors[2] = {i, i};
        ASSERT_EQ(driver.SetVibration(handle, motors), 0);
    }
    const auto vibrations = [&] {
        return WritesWith("/pad/ds4", [](const std::vector<uint8_t>& w) { return w[0] == 0x05 && (w[1] & 0x01) != 0 && w[4] != 0; });
    };
    ASSERT_TRUE(WaitFor([&] { return vibrations() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(vibrations(), 2u);
    EXPECT_EQ(backend.Writes("/pad/ds4").back()[4], 10);
}

TEST_F(PadDriverTest, OldDualSenseFirmwareSendsAdvancedEffectsAsOff)
{
    for (uint16_t firmware : {662, 663}) {
        backend.Add(DualSense("/pad/fw", 1, firmware));
        ASSERT_EQ(driver.Initialize(), 0);
        const int32_t handle = driver.OpenUser(1, 0, 0);
        ASSERT_TRUE(FeedUntilConnected("/pad/fw", handle, DualSenseInput()));
        EXPECT_EQ(driver.IsFirmwareOutdated(handle), 1);
        TriggerEffectRequest request;
        request.targets = kTriggerLeft | kTriggerRight;
        request.left.kind = kTriggerEffectSlope;
        const uint8_t slope[4] = {1, 4, 2, 5};
        std::memcpy(request.left.parameters, slope, 4);
        request.right.kind = kTriggerEffectWeapon;
        const uint8_t weapon[3] = {2, 6, 5};
        std::memcpy(request.right.parameters, weapon, 3);
        ASSERT_EQ(driver.SetTriggerEffect(handle, &request), 0);
        ASSERT_TRUE(WaitFor([&] {
            return WritesWith("/pad/fw", [](const std::vector<uint8_t>& w) { return (w[1] & 0x0C) == 0x0C && w[11] == 0x25; }) > 0;
        }));
        const std::vector<uint8_t> sent = backend.Writes("/pad/fw").back();
        EXPECT_EQ(sent[22], firmware < 663 ? kTriggerModeOff : kTriggerModeSlope) << firmware;
        EXPECT_EQ(sent[11], kTriggerModeWeapon) << firmware;
        driver.Shutdown();
        backend.Remove("/pad/fw");
    }
}

TEST_F(PadDriverTest, MotionOnlyWithAGoodCalibration)
{
    host::FakeHidDeviceDesc flat = DualSense("/pad/flat", 1);
    flat.features[0x05] = Calibration(0x05, 41, 0);  // no range on any axis
    backend.Add(flat);
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    std::vector<uint8_t> spinning = DualSenseInput();
    spinning[16] = 0x00;
    spinning[17] = 0x10;  // gyro x 4096
    for (int i = 0; i < 20; ++i)
        backend.QueueRead("/pad/flat", spinning);
    ASSERT_TRUE(WaitFor([&] { return backend.PendingReads("/pad/flat") == 0 && Connected(handle); }));
    const PadState state = Read(handle);
    EXPECT_EQ(state.angularVelocity[0], 0.0f);
    EXPECT_EQ(state.acceleration[1], 1.0f);
    EXPECT_EQ(state.orientation[3], 1.0f);
}

TEST_F(PadDriverTest, ReadsThatAreNotWholeReportsStoreNothing)
{
    backend.Add(DualSense("/pad/a", 1));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return backend.OpenCount("/pad/a") > 0; }));
    std::vector<uint8_t> twoReports = DualSenseInput();
    twoReports.insert(twoReports.end(), twoReports.begin(), twoReports.end());
    twoReports.resize(100);  // one and a half reports
    for (int i = 0; i < 5; ++i)
        backend.QueueRead("/pad/a", twoReports);
    ASSERT_TRUE(WaitFor([&] { return backend.PendingReads("/pad/a") == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(Connected(handle));
    // 128 bytes are two reports.
    std::vector<uint8_t> two = DualSenseInput();
    two.insert(two.end(), two.begin(), two.end());
    ASSERT_TRUE(FeedUntilConnected("/pad/a", handle, two));
}

TEST_F(PadDriverTest, ReleasingTheMuteButtonTogglesTheMicrophoneLightOnce)
{
    backend.Add(DualSense("/pad/a", 1));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    ASSERT_TRUE(FeedUntilConnected("/pad/a", handle, DualSenseInput()));
    const auto muteOn = [&] {
        return WritesWith("/pad/a", [](const std::vector<uint8_t>& w) { return (w[2] & 0x03) == 0x03 && w[9] == 0x01 && w[10] == 0x10 && w[1] != 0x0D; });
    };
    const size_t before = muteOn();
    for (int i = 0; i < 3; ++i)
        backend.QueueRead("/pad/a", DualSenseInput(0, 0x04));  // held
    backend.QueueRead("/pad/a", DualSenseInput());              // released
    ASSERT_TRUE(WaitFor([&] { return backend.PendingReads("/pad/a") == 0; }));
    ASSERT_TRUE(WaitFor([&] { return muteOn() == before + 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(muteOn(), before + 1);
}

TEST_F(PadDriverTest, ADualShock4TouchAtTheBottomEdgeReadsAtTheDualSenseHeight)
{
    backend.Add(DualShock4("/pad/ds4", 1));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    std::vector<uint8_t> report = DualShock4Input();
    report[35] = 0x02;                                   // finger 2 down
    report[36] = 0x10, report[37] = 0xD0, report[38] = 0x3A;  // x 16, y 941
    report[39] = 0x05;                                   // finger 5 down at the top
    report[40] = 0x20, report[41] = 0x00, report[42] = 0x00;  // x 32, y 0
    ASSERT_TRUE(FeedUntilConnected("/pad/ds4", handle, report));
    const PadState state = Read(handle);
    ASSERT_EQ(state.touchCount, 2);
    EXPECT_EQ(state.touches[0].fingerId, 2);
    EXPECT_EQ(state.touches[0].y, 1079);
    EXPECT_EQ(state.touches[1].fingerId, 5);
    EXPECT_EQ(state.touches[1].y, 0);
}

TEST_F(PadDriverTest, APadOnACableKeepsItsUserWhenTheAdapterLosesIt)
{
    backend.Add(Adapter("/adapter", 7));
    ASSERT_EQ(driver.Initialize(), 0);
    const int32_t handle = driver.OpenUser(1, 0, 0);
    ASSERT_TRUE(FeedUntilConnected("/adapter", handle, DualShock4Input()));
    const uint8_t count = Read(handle).connectionCount;
    // The same pad (same address) on a cable waits in the cable table while the adapter serves it.
    backend.Add(DualShock4("/pad/cable", 7));
    ASSERT_TRUE(WaitFor([&] { return backend.OpenCount("/pad/cable") == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    backend.QueueRead("/adapter", DualShock4Input(false));
    ASSERT_TRUE(WaitFor([&] { return backend.OpenCount("/pad/cable") == 2; }));
    ASSERT_TRUE(FeedUntilConnected("/pad/cable", handle, DualShock4Input(true, 0x30)));
    ASSERT_TRUE(WaitFor([&] { return Read(handle).leftX == 0x30; }));
    EXPECT_EQ(Read(handle).connectionCount, count + 1);
    EXPECT_EQ(driver.GetHandle(1, 0, 0), handle);
}

// A DualSense over Bluetooth: 78-byte reports with their checks, features with theirs.
host::FakeHidDeviceDesc BluetoothDualSense(const std::string& path)
{
    host::FakeHidDeviceDesc desc = DualSense(path, 1);
    desc.caps = {78, 78, 64};
    desc.featureValues = {{0xFF00, 0x26, 0x20, 63}, {0xFF00, 0x23, 0x05, 40}};
    for (uint8_t id : {0x20, 0x05}) {
        std::vector<uint8_t>& report = desc.features[id];
        PadCrc32Store(kPadCrcSeedFeatureIn, report.data(), report.size());
    }
    return desc;
}

std::vector<uint8_t> BluetoothInput(uint8_t shoulder)
{
    const std::vector<uint8_t> usb = DualSenseInput(shoulder);
    std::vector<uint8_t> report(78, 0);
    report[0] = 0x31;
    std::copy(usb.begin() + 1, usb.end(), report.begin() + 2);  // one byte further on
    PadCrc32Store(kPadCrcSeedInput, report.data(), report.size());
    return report;
}

TEST_F(PadDriverTest, BluetoothPadsAreServedOnlyWhenTheOptionIsOn)
{
    backend.Add(BluetoothDualSense("/pad/bt"));
    ASSERT_EQ(driver.Initialize(), 0);
    int32_t handle = driver.OpenUser(1, 0, 0);
    // Opened at the first scan (which leaves pads for later) and at the second, then ignored.
    ASSERT_TRUE(WaitFor([&] { return backend.OpenCount("/pad/bt") == 2; }));
    for (int i = 0; i < 3; ++i)
        backend.QueueRead("/pad/bt", BluetoothInput(0x01));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(Connected(handle));
    EXPECT_EQ(backend.OpenCount("/pad/bt"), 2u);
    driver.Shutdown();

    driver.SetBluetoothEnabled(true);
    ASSERT_EQ(driver.Initialize(), 0);
    handle = driver.OpenUser(1, 0, 0);
    std::vector<uint8_t> damaged = BluetoothInput(0x02);
    damaged[10] ^= 0xFF;  // fails its check: skipped
    ASSERT_TRUE(WaitFor([&] {
        if (backend.PendingReads("/pad/bt") == 0) {
            backend.QueueRead("/pad/bt", BluetoothInput(0x01));
            backend.QueueRead("/pad/bt", damaged);
        }
        return Connected(handle);
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Read(handle).buttons, kPadButtonL1);
    // Output goes out in the Bluetooth layout with its check.
    const auto writes = backend.Writes("/pad/bt");
    ASSERT_FALSE(writes.empty());
    for (const auto& write : writes) {
        ASSERT_EQ(write.size(), 78u);
        EXPECT_EQ(write[0], 0x31);
        EXPECT_EQ(write[2], 0x10);
        EXPECT_TRUE(PadCrc32Matches(kPadCrcSeedOutput, write.data(), write.size()));
    }
    // The initial report for an opened user over Bluetooth sets the light bar set-up.
    EXPECT_GT(WritesWith("/pad/bt", [](const std::vector<uint8_t>& w) { return w[4] == 0x17 && (w[41] & 0x02) != 0 && w[44] == 2; }), 0u);
    driver.SetBluetoothEnabled(false);
}

}  // namespace
