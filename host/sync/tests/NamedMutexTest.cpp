#include "host/sync/NamedMutex.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

std::string UniqueName(const char* stem)
{
    return std::string("Global\\") + stem + "_" + std::to_string(::getpid());
}

TEST(NamedMutexTest, OpenFindsOnlyACreatedMutex)
{
    const std::string name = UniqueName("OpenFindsOnlyACreatedMutex");
    ::unlink(host::NamedMutex::PathOf(name.c_str()).c_str());
    host::NamedMutex opened;
    EXPECT_FALSE(opened.Open(name.c_str()));
    host::NamedMutex created;
    ASSERT_TRUE(created.Create(name.c_str()));
    EXPECT_TRUE(opened.Open(name.c_str()));
    EXPECT_EQ(host::NamedMutex::PathOf(name.c_str()).find('\\'), std::string::npos);
    ::unlink(host::NamedMutex::PathOf(name.c_str()).c_str());
}

TEST(NamedMutexTest, TwoHandlesExcludeEachOther)
{
    const std::string name = UniqueName("TwoHandlesExcludeEachOther");
    host::NamedMutex first;
    host::NamedMutex second;
    ASSERT_TRUE(first.Create(name.c_str()));
    ASSERT_TRUE(second.Open(name.c_str()));
    ASSERT_TRUE(first.Wait());
    EXPECT_FALSE(second.Wait(20));
    EXPECT_TRUE(first.Release());
    EXPECT_FALSE(first.Release());
    EXPECT_TRUE(second.Wait(20));
    second.Close();
    EXPECT_TRUE(first.Wait(20));
    ::unlink(host::NamedMutex::PathOf(name.c_str()).c_str());
}

TEST(NamedMutexTest, RefusesWithoutAName)
{
    host::NamedMutex mutex;
    EXPECT_FALSE(mutex.Create(""));
    EXPECT_FALSE(mutex.Wait(0));
    EXPECT_FALSE(mutex.Release());
}

}  // namespace
