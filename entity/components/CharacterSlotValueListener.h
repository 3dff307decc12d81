#pragma once
// CharacterSlotValueListener: the character's ear on its modifier set, the sensor that a
// watching volume (kind 6) of the character's body shapes gives it. Each source the sensor
// starts to overlap adds a modifier value of the source's kind (its parameter 1) and value (its
// parameter 3) to the character; each source that leaves removes it again. The listener keeps
// the sensor with one reference and leaves its listener list before letting it go. Owned by the
// character component; main thread (the sensor's comparison calls it there).
#include "physics/TriggerVolume.h"

class CharacterComponent;

class CharacterSlotValueListener final : public TriggerVolumeListener {
public:
    explicit CharacterSlotValueListener(CharacterComponent* owner) : m_owner(owner) {}
    ~CharacterSlotValueListener() { Keep(nullptr); }
    CharacterSlotValueListener(const CharacterSlotValueListener&) = delete;
    CharacterSlotValueListener& operator=(const CharacterSlotValueListener&) = delete;

    // The sensor becomes the modifier set (null: none); the listener leaves the one it had and
    // joins the new one while that has fewer than four listeners.
    void Keep(TriggerVolume* sensor);
    TriggerVolume* GetModifierSet() const { return m_set; }

    void OnEntered(const TriggerEntry& entry) override;
    void OnLeft(const TriggerEntry& entry) override;

private:
    CharacterComponent* m_owner;
    TriggerVolume* m_set = nullptr;
};
