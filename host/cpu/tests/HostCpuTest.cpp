#include "host/cpu/HostCpu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace host;

TEST(HostCpuTest, ProcessorLists)
{
    struct Case {
        const char* text;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"0", {0}},
        {"0-3", {0, 1, 2, 3}},
        {"0-1,8,10-11\n", {0, 1, 8, 10, 11}},
        {"", {}},
        {"x", {}},
        {"3-1", {}},
        {"1-", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseProcessorList(c.text), c.ids) << c.text;
}

TEST(HostCpuTest, ReadsAListingFolder)
{
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("torvale_cpu_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    auto write = [](const fs::path& path, const char* text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    };
    write(root / "online", "0-1\n");
    write(root / "cpu0/topology/core_id", "0\n");
    write(root / "cpu0/topology/physical_package_id", "0\n");
    write(root / "cpu0/cpufreq/cpuinfo_max_freq", "4700000\n");
    write(root / "cpu1/topology/core_id", "garbage\n");  // unreadable values stay unknown
    auto list = ReadLogicalProcessors(root.string());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].coreId, 0);
    EXPECT_EQ(list[0].maxMhz, 4700u);
    EXPECT_EQ(list[1].id, 1u);
    EXPECT_EQ(list[1].coreId, -1);
    EXPECT_EQ(list[1].maxMhz, 0u);
    fs::remove_all(root);
    EXPECT_TRUE(ReadLogicalProcessors(root.string()).empty());
}

TEST(HostCpuTest, IdentificationLeavesAnswer)
{
    CpuidLeaf zero = ReadCpuid(0);
    EXPECT_GE(zero.eax, 1u) << "the highest leaf";
    EXPECT_EQ(ReadCpuid(0x7FFFFFFF).eax, 0u) << "a leaf above the highest reads as zero";
    uint32_t type = ReadCurrentCoreType();
    EXPECT_TRUE(type == 0 || type == 0x20 || type == 0x40) << type;
}
