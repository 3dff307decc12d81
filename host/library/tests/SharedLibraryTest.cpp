#include "host/library/SharedLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedLibraryTest, OpensTheFirstNameThatLoadsAndFindsItsSymbols)
{
    SharedLibrary library;
    ASSERT_TRUE(library.Open({"libtorvale-none.so.9", "libz.so.1"}));
    EXPECT_NE(library.Symbol("zlibVersion"), nullptr);
    EXPECT_EQ(library.Symbol("torvaleNoSuchSymbol"), nullptr);
    SharedLibrary moved(std::move(library));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    moved.Close();
    EXPECT_EQ(moved.Symbol("zlibVersion"), nullptr);
    EXPECT_FALSE(library.Open({"libtorvale-none.so.9"}));
}

} // namespace
