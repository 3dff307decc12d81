#include "platform/pad/PadHidCaps.h"

#include "host/clock/HostClock.h"
#include "platform/pad/PadSlot.h"

bool HasFeatureValueCap(const std::vector<host::HidValueCap>& caps, uint16_t page, uint16_t usage, int32_t reportId, uint16_t count)
{
    for (const host::HidValueCap& cap : caps)
        if (cap.usagePage == page && cap.usage == usage && (reportId < 0 || cap.reportId == reportId) && cap.reportCount == count)
            return true;
    return false;
}

int32_t DetectPadConnection(uint16_t product, int32_t version, const std::vector<host::HidValueCap>& caps)
{
    if (IsDualShock4Product(product)) {
        if (version >= 19 && !HasFeatureValueCap(caps, 0xFF04, 0x27, 0x06, 52) && HasFeatureValueCap(caps, 0xFF80, 0x43, 0xA3, 48))
            return kPadConnectionUsb;
        return -1;
    }
    const bool bluetooth = !HasFeatureValueCap(caps, 0xFF00, 0x2D, 0x85, 2);
    if (caps.empty())
        return kPadConnectionBluetooth;
    if (HasFeatureValueCap(caps, 0xFF00, 0x26, 0x20, 63))
        return bluetooth ? kPadConnectionBluetooth : kPadConnectionUsb;
    return bluetooth ? kPadConnectionBluetooth : -1;
}

uint64_t PadMicroseconds()
{
    const int64_t frequency = host::GetCounterFrequency();
    const int64_t counter = host::ReadCounter();
    if (frequency <= 0)
        return 0;
    return static_cast<uint64_t>(counter / frequency * 1000000 + counter % frequency * 1000000 / frequency);
}
