#pragma once
// The start-up options: read from the command line by ParseCommandLine on the main thread at
// the very start, then copied whole into the platform application, which hands them to the
// memory system, the process set-up, the crash handler and the storage layer. Read-only after
// start-up. Fields that no option sets keep their defaults; other subsystems consult them.
#include <cstdint>

struct StartupOptions {
    static constexpr int32_t kNotSet = 32768;

    int32_t argumentCount = 0;
    const char* const* arguments = nullptr;  // argument 0 is the program path

    // Window size and position overrides read by the game's start-up configuration.
    int32_t windowWidth = kNotSet;
    int32_t windowHeight = kNotSet;
    int32_t windowY = kNotSet;
    int32_t windowX = kNotSet;  // below -31999: a minimised window

    int32_t cpuDecompressionThreads = 0;             // "/buildin_cpu_decompression_threads"
    uint8_t deviceSettings[5] = {2, 1, 0, 0, 0};     // copied into the GPU window description
    uint8_t ignoreConfig = 0;                        // "/ignore_config"
    uint64_t memoryLimit = 0;                        // "/memory_limit", bytes; 0 none
    uint8_t developerFlags[4] = {1, 1, 1, 1};
    uint8_t vegetationSetting = 0;
    uint8_t soundOff = 0;                            // the sound manager starts disabled
    uint8_t exceptionsOff = 0;                       // "/exceptionoff"
    uint8_t consoleFlag = 0;                         // "/console"
    uint8_t cmdFlag = 0;                             // "/cmd"
    uint8_t physicsDebugA = 0;
    uint8_t physicsDebugB = 0;
    uint8_t largeSystemRegion = 0;                   // 256 MiB system region instead of 64 MiB
    uint8_t timelineSetting = 0;
    uint8_t windowTopmost = 0;                       // "/windowtopmost"
    uint8_t driverBoxOff[3] = {0, 0, 0};             // any suppresses the unsupported-driver box
    uint8_t memorySaveForced = 0;                    // "/enable_memory_save"
    uint8_t ttyDisabled = 0;                         // "/disable_tty"
    uint8_t gpuDecompressionOff = 0;                 // "/disable_gpu_decompression"
    uint8_t metacommandOff = 0;                      // "/disable_gpu_decompression_metacommand"
    uint8_t builtinCpuDecompression = 0;             // "/enable_builtin_cpu_decompression"
    uint8_t directDeviceOff = 0;                     // "/disable_direct_device"
    uint8_t directDestinationOff = 0;                // "/disable_direct_destination" (and direct device)
    uint8_t fileBufferingOff = 0;                    // "/disable_file_buffering"
    uint8_t fileCacheOff = 0;                        // "/disable_file_cache"
    uint8_t mapLoadSetting = 0;
    uint8_t loadingScreenSetting = 0;
    uint8_t razorGpuFriendly = 0;                    // "/razor_gpu_friendly"
    uint8_t razorCpuFriendly = 0;                    // "/razor_cpu_friendly"
    uint32_t colourA = 0xFF000000u;
    uint32_t colourB = 0xFF000000u;
    uint8_t directStorageOff = 0;                    // "/disable_directstorage"
    uint8_t byteFF = 0xFF;
    uint16_t wordFFFF = 0xFFFF;
};

// True when some argument (argument 0 included) equals `option` exactly; the index of the first
// such argument goes to `index` when given.
bool FindCommandLineOption(const StartupOptions& options, const char* option, int32_t* index);

// Sets the option fields from the arguments; never fails and rejects nothing. A value option
// that is the last argument leaves its field unchanged; a value that is not a number gives 0.
void ParseCommandLine(StartupOptions& options);
