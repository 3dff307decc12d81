#include "platform/core/StartupOptions.h"

#include <cstdlib>
#include <cstring>

bool FindCommandLineOption(const StartupOptions& options, const char* option, int32_t* index)
{
    if (options.arguments == nullptr || option == nullptr)
        return false;
    for (int32_t i = 0; i < options.argumentCount; ++i) {
        if (options.arguments[i] != nullptr && std::strcmp(options.arguments[i], option) == 0) {
            if (index != nullptr)
                *index = i;
            return true;
        }
    }
    return false;
}

namespace {

// The argument after the option, or null when the option is absent or last.
const char* OptionValue(const StartupOptions& options, const char* option)
{
    int32_t index = 0;
    if (!FindCommandLineOption(options, option, &index) || index + 1 >= options.argumentCount)
        return nullptr;
    return options.arguments[index + 1];
}

void SetFlag(const StartupOptions& options, const char* option, uint8_t& field)
{
    if (FindCommandLineOption(options, option, nullptr))
        field = 1;
}

}  // namespace

void ParseCommandLine(StartupOptions& options)
{
    SetFlag(options, "/exceptionoff", options.exceptionsOff);
    SetFlag(options, "/windowtopmost", options.windowTopmost);
    if (const char* value = OptionValue(options, "/memory_limit")) {
        // Whole MiB of the GiB value, truncated. A negative value would convert to an undefined
        // size: it is taken as no limit.
        const double mebibytes = std::atof(value) * 1024.0;
        options.memoryLimit = mebibytes > 0.0 && mebibytes < 1.8e13
                                  ? static_cast<uint64_t>(mebibytes) << 20
                                  : 0;
    }
    SetFlag(options, "/razor_gpu_friendly", options.razorGpuFriendly);
    SetFlag(options, "/razor_cpu_friendly", options.razorCpuFriendly);
    SetFlag(options, "/disable_directstorage", options.directStorageOff);
    SetFlag(options, "/disable_gpu_decompression", options.gpuDecompressionOff);
    SetFlag(options, "/disable_gpu_decompression_metacommand", options.metacommandOff);
    SetFlag(options, "/enable_builtin_cpu_decompression", options.builtinCpuDecompression);
    if (const char* value = OptionValue(options, "/buildin_cpu_decompression_threads"))
        options.cpuDecompressionThreads = static_cast<int32_t>(std::atol(value));
    if (FindCommandLineOption(options, "/disable_direct_device", nullptr)) {
        options.directDeviceOff = 1;
        options.directDestinationOff = 1;
    }
    SetFlag(options, "/disable_direct_destination", options.directDestinationOff);
    SetFlag(options, "/disable_file_buffering", options.fileBufferingOff);
    SetFlag(options, "/disable_file_cache", options.fileCacheOff);
    SetFlag(options, "/disable_tty", options.ttyDisabled);
    SetFlag(options, "/enable_memory_save", options.memorySaveForced);
    SetFlag(options, "/cmd", options.cmdFlag);
    SetFlag(options, "/console", options.consoleFlag);
    SetFlag(options, "/ignore_config", options.ignoreConfig);
}
