#pragma once
// The game-save blocks as the game-side services read and write them: the flag words, the
// add-on item records ("DLCItemListData"), the saved equipment slots and the skin block's flag
// word. Plain data owned by the GameData (live blocks) or by a loaded save. Main thread only.
#include <cstdint>

// "DLCItemListData": up to 20 add-on item records; a sorted array of (row id, record index)
// pairs found by binary search, and a stack of free record indices filled on first use.
struct DlcItemListData {
    static constexpr uint32_t kRecordCount = 20;
    static constexpr uint32_t kRecorded = 1;
    static constexpr uint32_t kGranted = 2;

    struct Pair {
        uint32_t rowId;
        uint32_t recordIndex;
    };

    uint32_t status[kRecordCount] = {};
    Pair pairs[kRecordCount] = {};
    uint32_t pairCount = 0;
    uint32_t freeIndices[kRecordCount] = {};
    uint32_t freeCount = 0;
    uint8_t freeStackFilled = 0;

    // The record index of the row id, or -1.
    int32_t Find(uint32_t rowId) const;
    // Records the row id at its sorted place with a free record marked recorded; false when it
    // is recorded already or every record is in use.
    bool Insert(uint32_t rowId);
    // Forgets the row id; its record index goes back to the free stack. False when absent.
    bool Remove(uint32_t rowId);
};

struct GameSaveBlocks {
    static constexpr uint32_t kUsedFirstAddOn = 0x40;  // in `flags`

    uint32_t flags = 0;
    DlcItemListData dlcItems;
    uint32_t equipmentSlots[6] = {};
    uint32_t characterSkinFlags = 0;  // flag word of "CharacterSkinData"
};

// A save read from storage, as the load screen examines it before loading.
struct LoadedSave {
    static constexpr uint32_t kBlockSignature = 0x7876F189;

    int32_t loadResult = 0;
    uint32_t blockSignature = kBlockSignature;
    uint32_t flags = 0;
    uint32_t buildNumber = 0;
    GameSaveBlocks blocks;
};
