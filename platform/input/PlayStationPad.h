#pragma once
// PlayStationPad: one user (1..4) of the PlayStation pad driver. Opens its user's handle,
// reads the driver's state of that pad into the pad manager's input state, and sends vibration
// (DualShock 4 family only), vibration modes and trigger effects through the driver. Main
// thread only; owned by the pad manager.
#include "platform/input/Pad.h"
#include "platform/pad/PadState.h"
#include "platform/pad/TriggerEffectRequest.h"

class PadDriver;

class PlayStationPad : public Pad {
public:
    // Opens driver user `user` (1..4) under the name "DualSenseController%d" with `index`.
    bool Open(int32_t user, int32_t index);
    void Close() override;
    void Reset() override;
    const char* GetName() const override { return m_name; }
    void SetVibration(float large, float small) override;
    bool SetVibrationModeIndex(uint32_t index) override;
    bool Read(PadInputState* out) override;
    bool IsConnected() override;
    int32_t GetDeviceKind() const override;
    bool IsOutputEnabled() const override { return m_outputEnabled; }
    void SetOutputEnabled(bool on) override;
    void SetTriggerVibrationEnabled(bool on) override;
    void SetTriggerEffects(const uint8_t (&parameters)[8]) override;

    // Trigger effects for the left (0), the right (1) or both (2) triggers; parameters out of
    // range are brought into it.
    void SetTriggerOff(int32_t which);
    void SetTriggerFeedback(int32_t which, uint8_t strength, uint8_t position);
    void SetTriggerWeapon(int32_t which, uint8_t strength, uint8_t start, uint8_t end);
    void SetTriggerVibration(int32_t which, uint8_t position, uint8_t amplitude, uint8_t frequency);
    // Kind 0..3 with its three parameters, in each kind's own order.
    void SetTriggerEffect(int32_t which, int32_t kind, uint8_t a, uint8_t b, uint8_t c);

    // The driver this pad uses (the process's one unless a test gives another); before Open.
    void SetDriver(PadDriver* driver) { m_driver = driver; }
    void OnConnected();
    void ReadControllerInformation();
    void RefreshDeviceClass();
    bool IsFirmwareOutdated() const { return m_firmwareOutdated != 0; }

    int32_t Handle() const { return m_handle; }
    uint8_t VibrationMode() const { return m_vibrationMode; }
    const TriggerEffectRequest& StoredRequest() const { return m_stored; }
    // What went to the driver last, and how many requests went.
    const TriggerEffectRequest& LastSent() const { return m_lastSent; }
    uint32_t SentCount() const { return m_sentCount; }

private:
    void ApplyVibrationMode(uint8_t mode);

    PadDriver* m_driver = nullptr;
    int32_t m_handle = -1;
    uint8_t m_lastConnectionCount = 0;
    PadState m_state;
    char m_name[32] = {};
    uint8_t m_vibrationMode = 0;
    void SendTriggerEffect(const TriggerEffectRequest& request);
    void SendToDriver(const TriggerEffectRequest& request);
    void StoreTriggerEffect(const TriggerEffectRequest& request);

    bool m_outputEnabled = true;
    bool m_triggerVibrationEnabled = true;
    uint8_t m_effectBits = 0;  // bit 0: a left trigger vibration is remembered, bit 1: a right one
    uint8_t m_rememberedVibration[2][3] = {};  // position, amplitude, frequency per trigger
    TriggerEffectRequest m_stored;
    TriggerEffectRequest m_lastSent;
    uint32_t m_sentCount = 0;
    int32_t m_deviceClass = 0;  // 0 none, 1 DualShock 4 family, 2 DualSense family
    uint8_t m_firmwareOutdated = 0;
};
