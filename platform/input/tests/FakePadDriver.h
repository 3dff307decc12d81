#pragma once
// FakePadDriver: the process's pad driver started over a fake HID backend for the length of a
// test, so that the PlayStation pads open their users without touching the machine's devices.
#include "host/hid/FakeHidBackend.h"
#include "platform/pad/PadDriver.h"

class FakePadDriver {
public:
    FakePadDriver()
    {
        PadDriver::Timings timings;
        timings.scanIntervalMs = 10;
        timings.readTimeoutMs = 10;
        timings.readSleepMs = 1;
        PadDriver::Instance().SetBackend(&backend);
        PadDriver::Instance().SetTimings(timings);
        PadDriver::Instance().Initialize();
    }
    ~FakePadDriver()
    {
        PadDriver::Instance().Shutdown();
        PadDriver::Instance().SetBackend(&host::SystemHidBackend());
        PadDriver::Instance().SetTimings(PadDriver::Timings());
    }
    FakePadDriver(const FakePadDriver&) = delete;
    FakePadDriver& operator=(const FakePadDriver&) = delete;

    host::FakeHidBackend backend;
};
