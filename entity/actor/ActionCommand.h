#pragma once
// ActionCommand: the slot in which game code leaves a character's next battle action: a battle
// action request plus the kind of command and a command row (data table 15). The player
// controller, AI and scripts fill it; the character's action record keeps it. Kinds 1 and 2 hold
// the request's counted target, released whenever the command changes. A plain record; main
// thread.
#include <cstdint>

#include "gameplay/BattleActionRequest.h"

struct DataRow;

class ActionCommand {
public:
    enum Kind : uint32_t { kEmpty = 0, kAction = 1, kRequest = 2, kRaw = 3 };

    static constexpr uint32_t kCommandTable = 15;
    static constexpr uint32_t kDefaultCommandRow = 10;
    static constexpr uint32_t kBlockWords = 8;
    // Parameter words of the request that SetAction fills.
    static constexpr uint32_t kCopiedWordParameter = 4;
    static constexpr uint32_t kFloatParameter = 6;

    ActionCommand();

    // Releases the target of a kind-1 or kind-2 command and empties the command.
    void Reset();
    // A kind-1 command for the battle action row with `parameter` in parameter word 6.
    void SetAction(uint32_t actionRowId, float parameter);
    // SetAction with the request's row, then the request copied in (target included).
    void Assign(const BattleActionRequest& request);
    void SetActionWithDefaultRow(uint32_t actionRowId, float parameter);
    void AssignWithDefaultRow(const BattleActionRequest& request);
    // A kind-2 command holding a copy of the request; answers whether the command row is set.
    bool SetRequest(const BattleActionRequest& request);
    // A kind-3 command of a raw pair. On an empty command the rest of the request stays.
    void SetRaw(uint32_t a, uint32_t b);

    // The default command row, row 10 of data table 15 (null when the table lacks it).
    static const DataRow* FindDefaultCommandRow();

    Kind GetKind() const { return m_kind; }
    const BattleActionRequest& GetRequest() const { return m_request; }
    BattleActionRequest& GetRequest() { return m_request; }
    const DataRow* GetCommandRow() const { return m_commandRow; }
    void SetCommandRow(const DataRow* row) { m_commandRow = row; }
    uint32_t GetCopiedWord() const { return m_copiedWord; }
    void SetCopiedWord(uint32_t word) { m_copiedWord = word; }
    const float* GetParameterBlock(uint32_t block) const { return m_blocks[block]; }
    float* GetParameterBlock(uint32_t block) { return m_blocks[block]; }
    void* GetPointer() const { return m_pointer; }
    void SetPointer(void* pointer) { m_pointer = pointer; }

private:
    // Drops the target of the kinds that hold one.
    void ReleaseTarget();
    // The first key of the command row, or 0 without one.
    uint32_t CommandRowVariant() const;
    void ResetBlocks();

    BattleActionRequest m_request;
    const DataRow* m_commandRow = nullptr;
    Kind m_kind = kEmpty;
    uint32_t m_copiedWord = 0;
    float m_blocks[2][kBlockWords];
    void* m_pointer = nullptr;
};
