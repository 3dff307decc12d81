#include "platform/input/RumbleMixer.h"

#include "platform/input/HapticsSink.h"
#include "platform/input/PadManager.h"

#include <algorithm>

int32_t RumbleMixer::AddVibration(const VibrationRequest& request)
{
    for (uint32_t index = 0; index < kSlotCount; ++index) {
        VibrationRequest& slot = m_slots[index];
        if (slot.active)
            continue;
        slot = request;
        slot.effectName[sizeof(slot.effectName) - 1] = '\0';
        auto validCurve = [](int32_t curve) { return curve >= 0 && curve < static_cast<int32_t>(kVibrationCurveCount) ? curve : -1; };
        slot.smallCurve = validCurve(slot.smallCurve);
        slot.largeCurve = validCurve(slot.largeCurve);
        slot.smallIntensity = std::clamp(slot.smallIntensity, 0.0f, 1.0f);
        slot.largeIntensity = std::clamp(slot.largeIntensity, 0.0f, 1.0f);
        slot.active = true;
        slot.hapticsHandle = -1;
        if (sink != nullptr)
            slot.hapticsHandle = sink->Play(slot.effectName, slot.loop, slot.smallIntensity, slot.fade);
        return static_cast<int32_t>(index);
    }
    return -1;
}

void RumbleMixer::Update(float milliseconds)
{
    float smallSum = 0.0f;
    float largeSum = 0.0f;
    bool anyRan = false;
    for (VibrationRequest& slot : m_slots) {
        if (!slot.active)
            continue;
        if (slot.loop && slot.elapsed > slot.duration)
            slot.elapsed -= slot.duration;
        if (slot.hapticsHandle >= 0 && sink != nullptr)
            sink->SetLevels(slot.hapticsHandle, slot.smallIntensity, slot.largeIntensity);
        if (slot.elapsed <= slot.duration) {
            uint32_t sample = slot.duration > 0.0f
                                  ? static_cast<uint32_t>(slot.elapsed / slot.duration * kVibrationCurveSamples)
                                  : 0;
            if (sample >= kVibrationCurveSamples)
                sample = 0;
            if (slot.smallCurve != -1)
                smallSum += VibrationCurveSample(static_cast<uint32_t>(slot.smallCurve), sample) * slot.smallIntensity;
            if (slot.largeCurve != -1)
                largeSum += VibrationCurveSample(static_cast<uint32_t>(slot.largeCurve), sample) * slot.largeIntensity;
            anyRan = true;
        } else {
            slot.active = false;
            if (slot.hapticsHandle >= 0 && sink != nullptr)
                sink->Stop(slot.hapticsHandle, 0.0f);
        }
        slot.elapsed += milliseconds;
    }
    if (silenced || !anyRan) {
        m_small = 0.0f;
        m_large = 0.0f;
    } else {
        m_small = std::clamp(smallSum, 0.0f, 1.0f);
        m_large = std::clamp(largeSum, 0.0f, 1.0f);
    }
    if (padManager == nullptr)
        return;
    if (!vibrationSetting) {
        if (m_vibrating) {
            padManager->SetVibration(0.0f, 0.0f);
            m_vibrating = false;
        }
        return;
    }
    float large = m_large;
    float small = m_small;
    if (sink != nullptr) {
        large = 0.0f;
        small = 0.0f;
        sink->GetMotorLevels(&large, &small);
        large = std::clamp(large, 0.0f, 1.0f);
        small = std::clamp(small, 0.0f, 1.0f);
    }
    padManager->SetVibration(large, small);
    m_vibrating = true;
}
