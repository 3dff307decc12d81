#pragma once
// XInputPad: one XInput-style user (0..3) of the machine's game controllers (host/input).
#include "platform/input/Pad.h"

class XInputPad : public Pad {
public:
    void Open(uint32_t user);
    const char* GetName() const override { return m_name; }
    void SetVibration(float large, float small) override;
    bool SetVibrationModeIndex(uint32_t) override { return true; }
    bool Read(PadInputState* out) override;
    bool IsConnected() override;
    int32_t GetDeviceKind() const override { return kPadKindXInput; }

    uint32_t User() const { return m_user; }

private:
    uint32_t m_user = 0;
    char m_name[32] = {};
};
