#include "platform/core/StartupOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

StartupOptions Parse(std::vector<const char*> arguments)
{
    static std::vector<const char*> storage;
    storage = std::move(arguments);
    StartupOptions options;
    options.argumentCount = static_cast<int32_t>(storage.size());
    options.arguments = storage.data();
    ParseCommandLine(options);
    return options;
}

TEST(StartupOptionsTest, DefaultsBeforeParsing)
{
    const StartupOptions options = Parse({"torvale"});
    EXPECT_EQ(options.windowWidth, 32768);
    EXPECT_EQ(options.windowX, 32768);
    EXPECT_EQ(options.deviceSettings[0], 2);
    EXPECT_EQ(options.deviceSettings[1], 1);
    EXPECT_EQ(options.developerFlags[3], 1);
    EXPECT_EQ(options.memoryLimit, 0u);
    EXPECT_EQ(options.colourA, 0xFF000000u);
    EXPECT_EQ(options.byteFF, 0xFF);
    EXPECT_EQ(options.wordFFFF, 0xFFFF);
    EXPECT_EQ(options.directDeviceOff, 0);
}

TEST(StartupOptionsTest, EveryFlagOptionSetsItsField)
{
    const StartupOptions o = Parse({"torvale", "/exceptionoff", "/windowtopmost", "/razor_gpu_friendly",
                                    "/razor_cpu_friendly", "/disable_directstorage", "/disable_gpu_decompression",
                                    "/disable_gpu_decompression_metacommand", "/enable_builtin_cpu_decompression",
                                    "/disable_direct_destination", "/disable_file_buffering", "/disable_file_cache",
                                    "/disable_tty", "/enable_memory_save", "/cmd", "/console", "/ignore_config"});
    EXPECT_EQ(o.exceptionsOff, 1);
    EXPECT_EQ(o.windowTopmost, 1);
    EXPECT_EQ(o.razorGpuFriendly, 1);
    EXPECT_EQ(o.razorCpuFriendly, 1);
    EXPECT_EQ(o.directStorageOff, 1);
    EXPECT_EQ(o.gpuDecompressionOff, 1);
    EXPECT_EQ(o.metacommandOff, 1);
    EXPECT_EQ(o.builtinCpuDecompression, 1);
    EXPECT_EQ(o.directDestinationOff, 1);
    EXPECT_EQ(o.directDeviceOff, 0);  // the destination switch alone does not turn the device off
    EXPECT_EQ(o.fileBufferingOff, 1);
    EXPECT_EQ(o.fileCacheOff, 1);
    EXPECT_EQ(o.ttyDisabled, 1);
    EXPECT_EQ(o.memorySaveForced, 1);
    EXPECT_EQ(o.cmdFlag, 1);
    EXPECT_EQ(o.consoleFlag, 1);
    EXPECT_EQ(o.ignoreConfig, 1);
}

TEST(StartupOptionsTest, DirectDeviceSetsBothSwitches)
{
    const StartupOptions o = Parse({"torvale", "/disable_direct_device"});
    EXPECT_EQ(o.directDeviceOff, 1);
    EXPECT_EQ(o.directDestinationOff, 1);
}

TEST(StartupOptionsTest, ValueOptions)
{
    struct Case {
        std::vector<const char*> arguments;
        uint64_t memoryLimit;
        int32_t threads;
    } cases[] = {
        {{"torvale", "/memory_limit", "1.5"}, 1536ull << 20, 0},
        {{"torvale", "/memory_limit", "0.5"}, 512ull << 20, 0},
        {{"torvale", "/memory_limit", "4"}, 4096ull << 20, 0},
        {{"torvale", "/memory_limit"}, 0, 0},                 // last argument: unchanged
        {{"torvale", "/memory_limit", "lots"}, 0, 0},         // not a number gives 0
        {{"torvale", "/memory_limit", "-2"}, 0, 0},           // negative: no limit
        {{"torvale", "/buildin_cpu_decompression_threads", "6"}, 0, 6},
        {{"torvale", "/buildin_cpu_decompression_threads", "x"}, 0, 0},
        {{"torvale", "/buildin_cpu_decompression_threads"}, 0, 0},
        // The first occurrence supplies the value; order on the command line does not matter.
        {{"torvale", "/buildin_cpu_decompression_threads", "3", "/memory_limit", "2",
          "/buildin_cpu_decompression_threads", "9"}, 2048ull << 20, 3},
    };
    for (Case& c : cases) {
        const StartupOptions o = Parse(c.arguments);
        EXPECT_EQ(o.memoryLimit, c.memoryLimit) << c.arguments.size();
        EXPECT_EQ(o.cpuDecompressionThreads, c.threads) << c.arguments.size();
    }
}

TEST(StartupOptionsTest, FindIsExactCaseSensitiveAndIncludesArgumentZero)
{
    const std::vector<const char*> arguments = {"/cmd", "/CONSOLE", "/console_x", "/console"};
    StartupOptions options;
    options.argumentCount = 4;
    options.arguments = arguments.data();
    int32_t index = -1;
    EXPECT_TRUE(FindCommandLineOption(options, "/cmd", &index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(FindCommandLineOption(options, "/console", &index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(FindCommandLineOption(options, "/consol", nullptr));
    EXPECT_FALSE(FindCommandLineOption(options, "/ignore_config", nullptr));
}

}  // namespace
