#pragma once
// VegetationVolumeList: the renderer's four lists of vegetation volumes, one per sub-kind, at
// most 256 volumes each. Add and Remove take the lists' lock; a volume in a list holds its
// place in `listIndex`. Any thread.
#include <cstdint>

class VegetationVolume;

class VegetationVolumeList {
public:
    static constexpr uint32_t kMaxVolumes = 256;

    // Appends the volume to its sub-kind's list and records its place; a full list leaves it
    // unlisted. Answers true.
    static bool Add(VegetationVolume* volume);
    // Moves the list's last volume into the removed one's place and shortens the list; a volume
    // in no list is left alone.
    static void Remove(VegetationVolume* volume);
    static uint32_t GetCount(uint32_t subKind);
    static VegetationVolume* GetVolume(uint32_t subKind, uint32_t index);
};
