#include "save/GameSaveBlocks.h"

int32_t DlcItemListData::Find(uint32_t rowId) const
{
    uint32_t low = 0;
    uint32_t high = pairCount < kRecordCount ? pairCount : kRecordCount;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (pairs[middle].rowId < rowId) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < pairCount && low < kRecordCount && pairs[low].rowId == rowId) {
        return static_cast<int32_t>(pairs[low].recordIndex);
    }
    return -1;
}

bool DlcItemListData::Insert(uint32_t rowId)
{
    if (!freeStackFilled) {
        for (uint32_t i = 0; i < kRecordCount; ++i) {
            freeIndices[i] = kRecordCount - 1 - i;
        }
        freeCount = kRecordCount;
        freeStackFilled = 1;
    }
    if (Find(rowId) >= 0 || pairCount >= kRecordCount || freeCount == 0 || freeCount > kRecordCount) {
        return false;
    }
    uint32_t at = 0;
    while (at < pairCount && pairs[at].rowId < rowId) {
        ++at;
    }
    for (uint32_t i = pairCount; i > at; --i) {
        pairs[i] = pairs[i - 1];
    }
    const uint32_t index = freeIndices[--freeCount];
    pairs[at] = Pair{rowId, index};
    status[index] = kRecorded;
    ++pairCount;
    return true;
}

bool DlcItemListData::Remove(uint32_t rowId)
{
    for (uint32_t at = 0; at < pairCount && at < kRecordCount; ++at) {
        if (pairs[at].rowId != rowId) {
            continue;
        }
        const uint32_t index = pairs[at].recordIndex;
        if (index < kRecordCount) {
            status[index] = 0;
            if (freeCount < kRecordCount) {
                freeIndices[freeCount++] = index;
            }
        }
        for (uint32_t i = at + 1; i < pairCount; ++i) {
            pairs[i - 1] = pairs[i];
        }
        --pairCount;
        return true;
    }
    return false;
}

bool WeaponSkinData::Contains(uint32_t skinId) const
{
    const uint32_t used = count < kCapacity ? count : kCapacity;
    for (uint32_t i = 0; i < used; ++i) {
        if (entries[i].skinId == skinId) {
            return true;
        }
    }
    return false;
}

bool WeaponSkinData::Add(uint32_t skinId)
{
    if (count >= kCapacity || Contains(skinId)) {
        return false;
    }
    entries[count++] = {skinId, 0};
    return true;
}

uint32_t WeaponSkinData::GetValue(uint32_t skinId) const
{
    const uint32_t used = count < kCapacity ? count : kCapacity;
    for (uint32_t i = 0; i < used; ++i) {
        if (entries[i].skinId == skinId) {
            return entries[i].value;
        }
    }
    return 0;
}

bool WeaponSkinData::SetValue(uint32_t skinId, uint32_t value)
{
    const uint32_t used = count < kCapacity ? count : kCapacity;
    for (uint32_t i = 0; i < used; ++i) {
        if (entries[i].skinId == skinId) {
            entries[i].value = value;
            return true;
        }
    }
    return false;
}
