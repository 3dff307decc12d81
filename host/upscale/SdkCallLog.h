#pragma once
// The record of every call the program makes into the upscaler library stand-ins, in order, with
// up to four values each (what each call records is said beside its entry point). Tests read and
// clear it. Any thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host::upscale {

struct SdkCall {
    std::string name;
    std::array<int64_t, 4> values{};
};

class SdkCallLog {
public:
    void Record(const char* name, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0);
    std::vector<SdkCall> Calls() const;
    // The calls of that name, in order.
    std::vector<SdkCall> CallsOf(const std::string& name) const;
    uint32_t Count(const std::string& name) const;
    // The names of all calls, in order.
    std::vector<std::string> Names() const;
    void Clear();
};

// The one log all three stand-ins write.
SdkCallLog& CallLog();

}  // namespace host::upscale
