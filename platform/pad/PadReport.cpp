#include "platform/pad/PadReport.h"

namespace {

uint16_t ReportWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Hat directions 0..7 from up clockwise; 8 and above (bit 3) released.
constexpr uint32_t kHat[8] = {
    kPadButtonUp, kPadButtonUp | kPadButtonRight, kPadButtonRight, kPadButtonDown | kPadButtonRight,
    kPadButtonDown, kPadButtonDown | kPadButtonLeft, kPadButtonLeft, kPadButtonUp | kPadButtonLeft,
};
constexpr uint32_t kShoulder[8] = {
    kPadButtonL1, kPadButtonR1, kPadButtonL2, kPadButtonR2, kPadButtonCreate, kPadButtonOptions, kPadButtonL3, kPadButtonR3,
};

uint32_t HatFaceAndShoulder(uint8_t hatByte, uint8_t shoulder)
{
    uint32_t buttons = (hatByte & 0x08) != 0 ? 0 : kHat[hatByte & 0x07];
    if ((hatByte & 0x10) != 0)
        buttons |= kPadButtonWest;
    if ((hatByte & 0x20) != 0)
        buttons |= kPadButtonSouth;
    if ((hatByte & 0x40) != 0)
        buttons |= kPadButtonEast;
    if ((hatByte & 0x80) != 0)
        buttons |= kPadButtonNorth;
    for (int i = 0; i < 8; ++i)
        if ((shoulder >> i & 1) != 0)
            buttons |= kShoulder[i];
    return buttons;
}

void Motion(const uint8_t* p, PadReport* out)
{
    for (int i = 0; i < 3; ++i) {
        out->gyro[i] = static_cast<int16_t>(ReportWord(p + 2 * i));
        out->accel[i] = static_cast<int16_t>(ReportWord(p + 6 + 2 * i));
    }
}

// Touch byte, then three position bytes: x in 12 bits, y in 12 bits.
void Touch(const uint8_t* p, uint8_t* touch, uint16_t* x, uint16_t* y)
{
    *touch = p[0];
    *x = static_cast<uint16_t>(p[1] | (p[2] & 0x0F) << 8);
    *y = static_cast<uint16_t>(p[2] >> 4 | p[3] << 4);
}

}  // namespace

bool ParseDualShock4Report(const uint8_t* r, size_t size, int32_t versionNumber, PadReport* out)
{
    if (r == nullptr || size < kDualShock4ReportMinimum)
        return false;
    out->status = 0;
    out->leftX = r[1];
    out->leftY = r[2];
    out->rightX = r[3];
    out->rightY = r[4];
    out->buttons = HatFaceAndShoulder(r[5], r[6]);
    const bool oldOrder = versionNumber <= 17;
    if ((r[7] & 0x01) != 0)
        out->buttons |= oldOrder ? kPadButtonTouchClick : kPadButtonPs;
    if ((r[7] & 0x02) != 0)
        out->buttons |= oldOrder ? kPadButtonPs : kPadButtonTouchClick;
    out->l2 = r[8];
    out->r2 = r[9];
    out->sensorTime = ReportWord(r + 10);
    Motion(r + 13, out);
    const uint8_t packets = r[33];
    const uint8_t* packet = r + (packets == 2 ? 43 : packets == 3 ? 52 : 34);
    Touch(packet + 1, &out->touch1, &out->touch1X, &out->touch1Y);
    Touch(packet + 5, &out->touch2, &out->touch2X, &out->touch2Y);
    return true;
}

bool ParseDualSenseReport(const uint8_t* r, size_t size, PadReport* out)
{
    if (r == nullptr || size < kDualSenseReportMinimum)
        return false;
    out->leftX = r[1];
    out->leftY = r[2];
    out->rightX = r[3];
    out->rightY = r[4];
    out->l2 = r[5];
    out->r2 = r[6];
    out->buttons = HatFaceAndShoulder(r[8], r[9]);
    if ((r[10] & 0x01) != 0)
        out->buttons |= kPadButtonPs;
    if ((r[10] & 0x02) != 0)
        out->buttons |= kPadButtonTouchClick;
    if ((r[10] & 0x04) != 0)
        out->buttons |= kPadButtonMute;
    Motion(r + 16, out);
    out->sensorTime = static_cast<uint32_t>(ReportWord(r + 28) | static_cast<uint32_t>(ReportWord(r + 30)) << 16);
    Touch(r + 33, &out->touch1, &out->touch1X, &out->touch1Y);
    Touch(r + 37, &out->touch2, &out->touch2X, &out->touch2Y);
    out->status = r[54];
    return true;
}
