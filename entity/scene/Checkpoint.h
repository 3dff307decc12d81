#pragma once
// Checkpoints of scripts: the snapshot of the consumable items (rows of table 95 whose column 1 is
// 6, at most 20) and of the controlled character's battle value, and the restore that puts them
// back when the play returns to the checkpoint. Main thread only.
#include <cstdint>

struct ItemSnapshot {
    static constexpr uint64_t kCapacity = 20;
    struct Entry {
        int32_t itemId = 0;
        int32_t count = 0;
    };
    uint64_t count = 0;
    Entry entries[kCapacity];
};

struct CheckpointRecord {
    ItemSnapshot items;
    int32_t battleValue = 0;
    uint8_t restoreItems = 0;
    uint8_t restoreDifficultyItems = 0;
    uint8_t restoreBattleValue = 0;
    uint8_t difficultyCondition = 0;
    int32_t kind = 0;
    int32_t id = 0;
};

void TakeItemSnapshot(ItemSnapshot& out);
// The controlled character's battle value; 0 without a character.
void ReadBattleValue(int32_t& out);
void RestoreCheckpoint(const CheckpointRecord& record);
