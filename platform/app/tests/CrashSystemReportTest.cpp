#include "platform/app/CrashSystemReport.h"
#include "platform/app/FeatureSwitchList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FeatureSwitchListTest, SwitchesAreListedOnceAndSetByName)
{
    FeatureSwitchList list;
    EXPECT_TRUE(list.Add("demo", true));
    EXPECT_TRUE(list.Add("hdr", false));
    EXPECT_FALSE(list.Add("demo", false)) << "a name is listed once";
    EXPECT_FALSE(list.Add(nullptr, true));
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_TRUE(list.Set("hdr", true));
    EXPECT_FALSE(list.Set("missing", true));
    EXPECT_EQ(list.IsEnabled("hdr"), 1);
    EXPECT_EQ(list.IsEnabled("missing"), -1);
    for (uint32_t i = list.Count(); i < FeatureSwitchList::kCapacity; ++i) {
        static std::string names[FeatureSwitchList::kCapacity];
        names[i] = "s" + std::to_string(i);
        EXPECT_TRUE(list.Add(names[i].c_str(), false));
    }
    EXPECT_FALSE(list.Add("one too many", true));
}

TEST(CrashSystemReportTest, TheBlocksSayWhatTheSystemIs)
{
    PrepareCrashSystemReport();
    CrashTextBlock<2048> memory;
    WriteCrashMemoryBlock(memory);
    const std::string m(memory.text, memory.length);
    EXPECT_NE(m.find("PageFile "), std::string::npos) << m;
    EXPECT_NE(m.find(" MiB\nPhysicalMemory "), std::string::npos) << m;
    EXPECT_NE(m.find("CommitMemory "), std::string::npos) << m;
    EXPECT_EQ(m.find("PhysicalMemory 0.00 / 0.00"), std::string::npos) << "the machine's memory is read";

    CrashSystemFacts facts;
    facts.physicalCores = 4;
    facts.logicalProcessors = 8;
    facts.osKind = 1;
    facts.memorySavingMode = true;
    CrashTextBlock<1024> system;
    WriteCrashSystemBlock(system, facts);
    std::string s(system.text, system.length);
    EXPECT_NE(s.find("Build changelist: 5086976\n"), std::string::npos) << s;
    EXPECT_NE(s.find("OS: Windows11\n"), std::string::npos);
    EXPECT_NE(s.find("物理コア数: 4\n論理コア数: 8\n"), std::string::npos);
    EXPECT_NE(s.find("MemorySavingMode: true\n"), std::string::npos);
    EXPECT_NE(s.find("IsSteamRunningOnSteamDeck: false\n"), std::string::npos);
    EXPECT_EQ(s.find("file_cache_clear"), std::string::npos) << "only while the storage thread runs";
    facts.storageThreadRuns = true;
    facts.alwaysFileCacheClear = true;
    facts.osKind = 7;
    WriteCrashSystemBlock(system, facts);
    s.assign(system.text, system.length);
    EXPECT_NE(s.find("OS: unknown\n"), std::string::npos);
    EXPECT_NE(s.find("always_file_cache_clear: true\nfile_cache_clear: false\n"), std::string::npos) << s;

    FeatureSwitchList list;
    list.Add("demo", true);
    list.Add("hdr", false);
    CrashTextBlock<256> features;
    WriteCrashFeatureBlock(features, list);
    EXPECT_EQ(std::string(features.text, features.length), " demo => enable\n hdr => disable\n");
}

}  // namespace
