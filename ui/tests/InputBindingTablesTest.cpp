#include "platform/input/InputActionState.h"
#include "ui/InputBindingTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Table rows kept in memory, served through the source's three calls.
struct FakeTables {
    static inline std::map<uint32_t, std::map<uint32_t, std::vector<uint8_t>>> byId;
    static inline std::map<uint32_t, std::vector<std::vector<uint8_t>>> byPosition;

    static const void* RowById(uint32_t table, uint32_t id)
    {
        auto t = byId.find(table);
        if (t == byId.end())
            return nullptr;
        auto row = t->second.find(id);
        return row != t->second.end() ? row->second.data() : nullptr;
    }
    static const void* RowAt(uint32_t table, uint32_t position)
    {
        auto t = byPosition.find(table);
        return t != byPosition.end() && position < t->second.size() ? t->second[position].data() : nullptr;
    }
    static uint32_t RowCount(uint32_t table)
    {
        auto t = byPosition.find(table);
        return t != byPosition.end() ? static_cast<uint32_t>(t->second.size()) : 0;
    }
    static constexpr InputTableSource kSource{RowById, RowAt, RowCount};
};

void PutWord(std::vector<uint8_t>& record, uint32_t offset, uint32_t value)
{
    if (record.size() < offset + 4)
        record.resize(offset + 4);
    std::memcpy(record.data() + offset, &value, 4);
}

std::vector<uint8_t> ActionRow(const uint32_t (&pad)[6], uint32_t key1, uint32_t key2)
{
    std::vector<uint8_t> record(64, 0);
    for (uint32_t i = 0; i < 6; ++i)
        PutWord(record, 4 + i * 4, pad[i]);
    PutWord(record, 28, key1);
    PutWord(record, 32, key2);
    return record;
}

std::vector<uint8_t> LayoutRow(const std::string& name, uint32_t kind)
{
    std::vector<uint8_t> record(16, 0);
    PutWord(record, 4, 16);  // the name follows the fields
    PutWord(record, 8, kind);
    record.insert(record.end(), name.begin(), name.end());
    record.push_back(0);
    return record;
}

class InputBindingTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeTables::byId.clear();
        FakeTables::byPosition.clear();
        state = std::make_unique<InputActionState>();
    }
    std::unique_ptr<InputActionState> state;
};

TEST_F(InputBindingTablesTest, ActionRowsGiveThePadLayoutAndBothKeys)
{
    std::vector<uint8_t> row = ActionRow({14, 16, 15, 13, 21, 22}, 'E', 160);
    row[40 + 2] = 1;  // long press in pad layout 2
    row[46 + 0] = 1;  // slot 1 with Ctrl
    row[49 + 2] = 1;  // slot 2 with Shift
    FakeTables::byId[kActionTable][5] = row;
    state->Action(6).bindings[0].source = 99;  // an action without a row loses its binding

    WriteInputBindings(*state, 2, 1, FakeTables::kSource);
    EXPECT_EQ(state->Action(5).bindings[0].source, 15u | kBindingLongPress);
    EXPECT_EQ(state->Action(5).bindings[1].source, 'E' | kBindingControl);
    EXPECT_EQ(state->Action(5).bindings[2].source, 160u | kBindingShift);
    EXPECT_EQ(state->Action(6).bindings[0].source, 0u);
    EXPECT_EQ(state->rebindRequest, 1);

    WriteInputBindings(*state, 0, 1, FakeTables::kSource);
    EXPECT_EQ(state->Action(5).bindings[0].source, 14u);
    // A layout beyond the six reads layout 0.
    WriteInputBindings(*state, 9, 1, FakeTables::kSource);
    EXPECT_EQ(state->Action(5).bindings[0].source, 14u);
}

TEST_F(InputBindingTablesTest, KeyboardLayoutKindRemapsKeys)
{
    FakeTables::byPosition[kKeyboardLayoutTable] = {LayoutRow("", 1), LayoutRow("#00000407", 3),
                                                    LayoutRow("#0000040C", 2)};
    EXPECT_EQ(KeyboardLayoutKind(0x407, FakeTables::kSource), 3u);
    EXPECT_EQ(KeyboardLayoutKind(0x40C, FakeTables::kSource), 2u);
    EXPECT_EQ(KeyboardLayoutKind(0x409, FakeTables::kSource), 1u);  // no row: row 0's kind
    FakeTables::byPosition.clear();
    EXPECT_EQ(KeyboardLayoutKind(0x407, FakeTables::kSource), 1u);

    std::vector<uint8_t> remap(28, 0);
    PutWord(remap, 4, 'Y');
    for (uint32_t kind = 2; kind <= 6; ++kind)
        PutWord(remap, 8 + (kind - 2) * 4, kind == 3 ? 'Z' : 'Y');
    FakeTables::byPosition[kKeyRemapTable] = {remap};
    std::vector<uint8_t> row = ActionRow({14, 14, 14, 14, 14, 14}, 'Y', 'X');
    row[47] = 1;  // slot 1 with Alt
    FakeTables::byId[kActionTable][7] = row;
    WriteInputBindings(*state, 0, 3, FakeTables::kSource);
    EXPECT_EQ(state->Action(7).bindings[1].source, 'Z' | kBindingAlt);
    EXPECT_EQ(state->Action(7).bindings[2].source, static_cast<uint32_t>('X'));
    WriteInputBindings(*state, 0, 1, FakeTables::kSource);
    EXPECT_EQ(state->Action(7).bindings[1].source, 'Y' | kBindingAlt);
}

}  // namespace
