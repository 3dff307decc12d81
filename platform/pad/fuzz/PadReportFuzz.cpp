// Fuzz target: a pad's input bytes as the reader takes them: the first byte picks the layout
// (DualSense, DualShock 4 old or new button order, a Bluetooth report with its CRC check), the
// rest is the report; a parsed report goes through the motion step as the reader stores it.
// The calibration report is read from the same bytes, as at attach.
#include <cstddef>
#include <cstdint>

#include "platform/pad/PadCrc32.h"
#include "platform/pad/PadMotion.h"
#include "platform/pad/PadReport.h"
#include "tools/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const uint8_t* report = data + 1;
    const size_t length = size - 1;
    PadReport parsed;
    bool ok = false;
    switch (choice & 3) {
    case 0: ok = ParseDualSenseReport(report, length, &parsed); break;
    case 1: ok = ParseDualShock4Report(report, length, 17, &parsed); break;
    case 2: ok = ParseDualShock4Report(report, length, 20, &parsed); break;
    default:
        // Bluetooth: 78 bytes that pass their check, parsed one byte further on.
        if (length >= 78 && PadCrc32Matches(kPadCrcSeedInput, report, 78))
            ok = ParseDualSenseReport(report + 1, 77, &parsed);
        break;
    }
    FuzzCheck(!ok || length >= kDualSenseReportMinimum);
    PadCalibration calibration;
    PadMotionState motion;
    if (ParsePadCalibration(report, length, (choice & 4) != 0, &calibration))
        PadMotion::Calibrate(&motion, calibration, (choice & 8) != 0);
    if (ok) {
        PadStateEntry previous, entry;
        for (int i = 0; i < kPadMotionWarmUpReports + 2; ++i) {
            PadMotion::Process(&motion, 9, (choice & 8) == 0, i == 0 ? nullptr : &previous, &entry, parsed);
            previous = entry;
        }
        for (float q : entry.orientation)
            FuzzCheck(!(q > 1.0001f) && !(q < -1.0001f));
    }
    return 0;
}
