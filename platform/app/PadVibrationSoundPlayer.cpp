#include "platform/app/PadVibrationSoundPlayer.h"

int32_t PadVibrationSoundPlayer::Play(const char* name, bool loop, float intensity, float fadeSeconds)
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    for (int32_t index = 0; index < kSlotCount; ++index) {
        Slot& slot = m_slots[index];
        if (slot.inUse)
            continue;
        slot.inUse = true;
        slot.loop = loop;
        if (SoundManager* sound = SoundManager::Get()) {
            if (sound->PrepareSound(&slot.handle, name) >= 0)
                sound->PlaySound(&slot.handle, 0, intensity, fadeSeconds, 0.0f);
        }
        return index;
    }
    return -1;
}

int32_t PadVibrationSoundPlayer::Stop(int32_t index, float fadeSeconds)
{
    if (!InUse(index))
        return -1;
    Slot& slot = m_slots[index];
    if (SoundManager* sound = SoundManager::Get()) {
        if (slot.handle.IsSet()) {
            sound->StopSound(&slot.handle, fadeSeconds);
            sound->ReleaseSound(&slot.handle);
        }
    }
    slot = Slot{};
    return 0;
}

void PadVibrationSoundPlayer::SetLevels(int32_t index, float small, float large)
{
    if (!InUse(index))
        return;
    Slot& slot = m_slots[index];
    SoundManager* sound = SoundManager::Get();
    if (sound == nullptr || !slot.handle.IsSet())
        return;
    if (slot.loop && sound->IsSoundFinished(slot.handle))
        sound->SeekSound(&slot.handle, 0.0f);
    sound->SetVolume(&slot.handle, (small + large) * 0.5f, 0.0f);
}

bool PadVibrationSoundPlayer::GetMotorLevels(float* large, float* small)
{
    const SoundManager* sound = SoundManager::Get();
    uint8_t first = 0;
    uint8_t second = 0;
    if (sound == nullptr || !sound->IsEngineRunning() || !sound->GetVibrationLevels(&first, &second))
        return false;
    *large = static_cast<float>(first) / 255.0f;
    *small = static_cast<float>(second) / 255.0f;
    return true;
}
