// Seeds of fuzz_command_line: argument lists (NUL between arguments) with every option, value
// options with numbers, without a value and with text in place of a number.
#include "tools/fuzz/SeedFolder.h"

#include <initializer_list>

namespace {

std::string Arguments(std::initializer_list<const char*> list)
{
    std::string bytes;
    for (const char* argument : list) {
        if (!bytes.empty())
            bytes.push_back('\0');
        bytes += argument;
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    seeds.Add("none", Arguments({"torvale"}));
    seeds.Add("flags", Arguments({"torvale", "/exceptionoff", "/windowtopmost", "/disable_direct_device",
                                  "/disable_file_cache", "/console", "/cmd", "/ignore_config"}));
    seeds.Add("values", Arguments({"torvale", "/memory_limit", "1.5", "/buildin_cpu_decompression_threads", "4"}));
    seeds.Add("huge", Arguments({"torvale", "/memory_limit", "1e300", "/buildin_cpu_decompression_threads",
                                 "99999999999999999999"}));
    seeds.Add("negative", Arguments({"torvale", "/memory_limit", "-3", "/buildin_cpu_decompression_threads", "-1"}));
    seeds.Add("last", Arguments({"torvale", "/memory_limit"}));
    return seeds.Finish();
}
