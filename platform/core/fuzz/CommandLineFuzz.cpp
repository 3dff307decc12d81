// Fuzz target: ParseCommandLine over an argument list cut from the input at each NUL, with the
// option names from the dictionary. Every field it writes must come from the arguments; none
// may make it read beyond them.
#include "platform/core/StartupOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each argument lives in an allocation of its own, so that a read past its end is caught.
    std::vector<std::unique_ptr<char[]>> storage;
    std::vector<const char*> arguments;
    size_t begin = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0)
            continue;
        auto argument = std::make_unique<char[]>(i - begin + 1);
        for (size_t k = begin; k < i; ++k)
            argument[k - begin] = static_cast<char>(data[k]);
        argument[i - begin] = '\0';
        arguments.push_back(argument.get());
        storage.push_back(std::move(argument));
        begin = i + 1;
    }
    StartupOptions options;
    options.argumentCount = static_cast<int32_t>(arguments.size());
    options.arguments = arguments.data();
    ParseCommandLine(options);
    int32_t index = -1;
    FindCommandLineOption(options, "/memory_limit", &index);
    return 0;
}
