#include "render/VegetationVolumeList.h"

#include <mutex>

#include "render/VegetationVolume.h"

namespace vegetation_volume_list {

struct Lists {
    std::mutex lock;
    VegetationVolume* volumes[VegetationVolume::kSubKindCount][VegetationVolumeList::kMaxVolumes] = {};
    uint32_t counts[VegetationVolume::kSubKindCount] = {};
};

Lists& TheLists()
{
    static Lists lists;
    return lists;
}

}  // namespace vegetation_volume_list

bool VegetationVolumeList::Add(VegetationVolume* volume)
{
    if (volume == nullptr) {
        return true;
    }
    vegetation_volume_list::Lists& lists = vegetation_volume_list::TheLists();
    std::lock_guard<std::mutex> hold(lists.lock);
    const uint32_t list = volume->GetSubKind();
    if (lists.counts[list] < kMaxVolumes) {
        volume->listIndex = static_cast<int32_t>(lists.counts[list]);
        lists.volumes[list][lists.counts[list]++] = volume;
    }
    return true;
}

void VegetationVolumeList::Remove(VegetationVolume* volume)
{
    if (volume == nullptr || volume->listIndex == VegetationVolume::kUnlisted) {
        return;
    }
    vegetation_volume_list::Lists& lists = vegetation_volume_list::TheLists();
    std::lock_guard<std::mutex> hold(lists.lock);
    const uint32_t list = volume->GetSubKind();
    const auto index = static_cast<uint32_t>(volume->listIndex);
    if (index >= lists.counts[list] || lists.volumes[list][index] != volume) {
        return;
    }
    VegetationVolume* last = lists.volumes[list][--lists.counts[list]];
    lists.volumes[list][index] = last;
    last->listIndex = static_cast<int32_t>(index);
    lists.volumes[list][lists.counts[list]] = nullptr;
    volume->listIndex = VegetationVolume::kUnlisted;
}

uint32_t VegetationVolumeList::GetCount(uint32_t subKind)
{
    vegetation_volume_list::Lists& lists = vegetation_volume_list::TheLists();
    std::lock_guard<std::mutex> hold(lists.lock);
    return subKind < VegetationVolume::kSubKindCount ? lists.counts[subKind] : 0;
}

VegetationVolume* VegetationVolumeList::GetVolume(uint32_t subKind, uint32_t index)
{
    vegetation_volume_list::Lists& lists = vegetation_volume_list::TheLists();
    std::lock_guard<std::mutex> hold(lists.lock);
    return subKind < VegetationVolume::kSubKindCount && index < lists.counts[subKind] ? lists.volumes[subKind][index]
                                                                                       : nullptr;
}
