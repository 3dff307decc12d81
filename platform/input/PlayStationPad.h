#pragma once
// PlayStationPad: one user (1..4) of the PlayStation pad driver. The driver is not part of the
// program yet, so an opened pad answers "not connected", reads nothing and sends nothing; it
// keeps its switches so the pad manager and the options treat it like any pad.
#include "platform/input/Pad.h"

class PlayStationPad : public Pad {
public:
    // Opens driver user `user` (1..4) under the name "DualSenseController%d" with `index`.
    bool Open(int32_t user, int32_t index);
    void Close() override;
    void Reset() override;
    const char* GetName() const override { return m_name; }
    void SetVibration(float, float) override {}
    bool SetVibrationModeIndex(uint32_t index) override;
    bool Read(PadInputState* out) override;
    bool IsConnected() override { return false; }
    int32_t GetDeviceKind() const override;
    bool IsOutputEnabled() const override { return m_outputEnabled; }
    void SetOutputEnabled(bool on) override { m_outputEnabled = on; }
    void SetTriggerVibrationEnabled(bool on) override { m_triggerVibrationEnabled = on; }

    int32_t Handle() const { return m_handle; }
    uint8_t VibrationMode() const { return m_vibrationMode; }

private:
    int32_t m_handle = -1;
    uint8_t m_lastConnectionCount = 0;
    char m_name[32] = {};
    uint8_t m_vibrationMode = 0;
    bool m_outputEnabled = true;
    bool m_triggerVibrationEnabled = true;
    int32_t m_deviceClass = 0;  // 0 none, 1 DualShock 4 family, 2 DualSense family
};
