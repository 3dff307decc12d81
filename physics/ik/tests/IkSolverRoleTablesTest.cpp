#include "physics/ik/IkSolverRoleTables.h"

#include <gtest/gtest.h>

TEST(IkSolverRoleTablesTest, MissingRolesAnswerZero)
{
    const IkSolverRoleTable& second = kIkSolverRoleTables[1];
    const int32_t firstRoles[] = {3, 2, 0, 0, 1, 4};  // slot 2 holds -1
    for (size_t slot = 0; slot < IkSolverRoleTable::kMapSize; ++slot)
        EXPECT_EQ(IkSolverRoleTable::Lookup(second.firstMap, slot), firstRoles[slot]) << slot;
    EXPECT_EQ(second.firstMap[2], -1);
    EXPECT_EQ(IkSolverRoleTable::Lookup(second.firstMap, 6), 0);
    const int32_t words[] = {3, 4, 1, 0, 5, 1};
    for (size_t i = 0; i < IkSolverRoleTable::kWordCount; ++i)
        EXPECT_EQ(second.words[i], words[i]) << i;
}

TEST(IkSolverRoleTablesTest, TablesHoldTheirStartValues)
{
    // Tables 1, 4, 5 and 6: no first-map role, second-map slot 1 role 0, second word 1.
    for (size_t t : {0u, 3u, 4u, 5u}) {
        SCOPED_TRACE(t);
        const IkSolverRoleTable& table = kIkSolverRoleTables[t];
        for (size_t slot = 0; slot < IkSolverRoleTable::kMapSize; ++slot) {
            EXPECT_EQ(table.firstMap[slot], -1);
            EXPECT_EQ(table.secondMap[slot], slot == 1 ? 0 : -1);
        }
        EXPECT_EQ(table.words[0], 0);
        EXPECT_EQ(table.words[1], 1);
    }
    const IkSolverRoleTable& third = kIkSolverRoleTables[2];
    for (size_t slot = 0; slot < IkSolverRoleTable::kMapSize; ++slot) {
        EXPECT_EQ(third.firstMap[slot], -1);
        EXPECT_EQ(third.secondMap[slot], -1);
        EXPECT_EQ(third.words[slot], 0);
    }
    const IkSolverRoleTable& seventh = kIkSolverRoleTables[6];
    EXPECT_EQ(seventh.firstMap[2], 0);
    EXPECT_EQ(seventh.secondMap[2], 0);
    EXPECT_EQ(seventh.firstMap[0], -1);
    EXPECT_EQ(seventh.words[0], 2);
    EXPECT_EQ(seventh.words[1], 2);
}
