#pragma once
// The game-save blocks as the game-side services read and write them: the flag words, the
// add-on item records ("DLCItemListData"), the saved equipment, the chosen character skins
// ("CharacterSkinData") and the owned weapon skins ("WeaponSkinData"). Plain data owned by the
// GameData (live blocks) or by a loaded save. Main thread only.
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

// "CharacterSkinData": the chosen skin of each character skin slot (0 = default appearance).
struct CharacterSkinData {
    static constexpr uint32_t kSlotCount = 5;
    // Flag bit: the skin condition held when the game was saved.
    static constexpr uint32_t kConditionHeld = 1;

    struct Record {
        uint32_t skinId = 0;
        uint32_t reserved[2] = {};
    };

    Record records[kSlotCount];
    uint32_t recordCount = kSlotCount;
    uint32_t flags = 0;
};

// "WeaponSkinData": the owned weapon skins, each with a value of its own, and the selected one.
// Skin 0 (the weapon's own look) is owned like any other once the set is rebuilt.
struct WeaponSkinData {
    static constexpr uint32_t kCapacity = 365;

    struct Entry {
        uint32_t skinId;
        uint32_t value;
    };

    Entry entries[kCapacity] = {};
    uint32_t count = 0;
    uint32_t counters[2] = {};
    uint32_t selectedSkinId = 0;

    bool Contains(uint32_t skinId) const;
    // False when the skin is owned already or the set is full.
    bool Add(uint32_t skinId);
    // 0 for a skin that is not owned.
    uint32_t GetValue(uint32_t skinId) const;
    // False for a skin that is not owned.
    bool SetValue(uint32_t skinId, uint32_t value);
    // Owns nothing, selects nothing.
    void Reset() { *this = WeaponSkinData(); }
};

struct GameSaveBlocks {
    static constexpr uint32_t kUsedFirstAddOn = 0x40;  // in `flags`
    static constexpr uint32_t kEquipmentSlotCount = 6;
    // Marks a word of `equipmentFollow` (what a new game writes there).
    static constexpr uint32_t kFollowsAlternateSet = 900000;

    uint32_t flags = 0;
    // The player's money (0 to 999,999,999).
    uint32_t money = 0;
    DlcItemListData dlcItems;
    // Slot 0 weapon, 1 and 2 armour, 3 to 5 accessories; the second set is used while the
    // party composition asks for it; the follow words are filled by a new game.
    uint32_t equipmentSlots[kEquipmentSlotCount] = {};
    uint32_t equipmentSecondSet[kEquipmentSlotCount] = {};
    uint32_t equipmentFollow[kEquipmentSlotCount] = {};
    CharacterSkinData characterSkins;
    WeaponSkinData weaponSkins;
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
